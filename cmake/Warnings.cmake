# Warnings and sanitizers for our own targets. Third-party headers are included as
# system headers (see Dependencies.cmake) so their warnings do not hide ours.
add_compile_options(-Wall -Wextra -Wshadow)

if(FENWOLDE_SANITIZE OR FENWOLDE_FUZZ)
  set(sanitizers address,undefined)
  if(FENWOLDE_FUZZ)
    # Every layer gets libFuzzer's coverage hooks; only the fuzz targets link its main.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "FENWOLDE_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    set(sanitizers fuzzer-no-link,${sanitizers})
  endif()
  add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for the engine layers (the window is left out: Qt is not built for it).
# poppler and the other libraries are not instrumented, so only the accesses of our own
# code and the calls the runtime intercepts (allocation, locks, memory copies) are seen.
if(FENWOLDE_TSAN)
  if(FENWOLDE_SANITIZE OR FENWOLDE_FUZZ)
    message(FATAL_ERROR "FENWOLDE_TSAN cannot be combined with FENWOLDE_SANITIZE or FENWOLDE_FUZZ")
  endif()
  if(FENWOLDE_BUILD_APP)
    message(FATAL_ERROR "FENWOLDE_TSAN builds the engine layers only: configure with -DFENWOLDE_BUILD_APP=OFF")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
