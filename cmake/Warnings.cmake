# Warnings and sanitizers for our own targets. Third-party headers are included as
# system headers (see Dependencies.cmake) so their warnings do not hide ours.
add_compile_options(-Wall -Wextra -Wshadow)

if(FENWOLDE_FUZZ)
  # Every layer gets libFuzzer's coverage hooks; only the fuzz targets link its main.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FENWOLDE_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(FENWOLDE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
