# Third-party libraries, each as an imported target. Poppler's headers are included
# with -isystem so our -Wall -Wextra stays meaningful.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)

# Poppler's private headers live below <poppler/>; its sources include them as
# "PDFDoc.h", "splash/Splash.h", so both folders go on the system include path.
pkg_get_variable(POPPLER_INCLUDEDIR poppler includedir)
add_library(fenwolde_poppler INTERFACE)
target_include_directories(fenwolde_poppler SYSTEM INTERFACE
  ${POPPLER_INCLUDEDIR}/poppler ${POPPLER_INCLUDEDIR}/poppler/splash)
target_link_libraries(fenwolde_poppler INTERFACE PkgConfig::POPPLER)

if(FENWOLDE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
