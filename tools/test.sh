#!/usr/bin/env bash
# Builds Fenwolde and runs every test.
#   tools/test.sh              optimised build in build/
#   tools/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   tools/test.sh --tsan       ThreadSanitizer build of the engine layers in build-tsan/, running
#                              the tests labelled "threads" (see below), each in fresh
#                              processes a few times over
#
# The sanitized window, with the options its tests run under, from the repository's root on
# a display, after --sanitize has built it:
#   (. tools/sanitizer-env.sh && exec build-asan/app/fenwolde)
set -euo pipefail
# CDPATH cleared: a relative cd would otherwise look through it first.
CDPATH= cd -- "$(dirname -- "$0")/.."

bash tools/install-deps.sh

build_dir=build
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
jobs=$(nproc)
if [ "${1:-}" = "--tsan" ]; then
  build_dir=build-tsan
  cmake -S . -B "$build_dir" "${cmake_args[@]}" -DFENWOLDE_TSAN=ON -DFENWOLDE_BUILD_APP=OFF >/dev/null
  cmake --build "$build_dir" -j "$jobs" --target fenwolde_thread_tests
  # Any report fails the test; none is suppressed.
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
  # The label "threads" is set in tests/*/CMakeLists.txt on each test binary declared with
  # THREADS, so every test in those binaries runs here, renamed or new. They are the tests
  # that run our code on several threads at once:
  #   - text jobs beside image pages (textengine_thread_tests): both engines share poppler's
  #     set-up and the colour profiles poppler makes once for the process;
  #   - a Stop pressed on another thread while a page draws, in both interfaces
  #     (engine_thread_tests, textengine_thread_tests), as the window's Stop button does;
  #   - a text job writing into a pipe that another thread reads (textengine_thread_tests);
  #   - watermark text drawn on several threads (imagekit_thread_tests): the font lookups;
  #   - the platform one (platform_thread_tests): the staged-file register at an abrupt exit,
  #     which the exiting thread locks while another thread waits to stage a file.
  # The window's tests, whose worker is a thread too, are not built here: Qt is not built
  # for ThreadSanitizer. A race on what is made lazily for the whole process shows only in a
  # process's first use, so each test runs in fresh processes several times.
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -L threads --no-tests=error --repeat until-fail:4
  exit 0
fi
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  cmake_args+=(-DFENWOLDE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  . tools/sanitizer-env.sh
fi

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
# Widgets run without a display in tests.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
