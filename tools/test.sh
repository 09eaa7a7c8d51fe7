#!/usr/bin/env bash
# Builds Fenwolde and runs every test.
#   tools/test.sh              optimised build in build/
#   tools/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   tools/test.sh --tsan       ThreadSanitizer build of the engine layers in build-tsan/, running
#                              the tests that use the engines or the imaging kit from several
#                              threads, each in fresh processes a few times over
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build_dir=build
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
jobs=$(nproc)
if [ "${1:-}" = "--tsan" ]; then
  build_dir=build-tsan
  cmake -S . -B "$build_dir" "${cmake_args[@]}" -DFENWOLDE_TSAN=ON -DFENWOLDE_BUILD_APP=OFF >/dev/null
  cmake --build "$build_dir" -j "$jobs" --target fenwolde_fixtures platform_tests imagekit_tests engine_tests textengine_tests
  # Any report fails the test; none is suppressed.
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
  # A race on what is made lazily for the whole process shows only in a process's first
  # use, so each test runs in fresh processes several times.
  threaded='EnginesTogether\.|TextJobRun\.StopsDuringALongPage|ImageApi\.StopDuringALongPageWritesNothing'
  threaded+='|TextDrawing\.PageWritersOnSeveralThreads|TextOutput\.DevicesPipesAndLinks|StagedFileTest\.RemovedBeforeAnAbruptExit'
  ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" -R "$threaded" --repeat until-fail:4
  exit 0
fi
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  cmake_args+=(-DFENWOLDE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  # A refused allocation is returned as the system returns it (null), not turned into an
  # abort: the code under test handles it, and some tests ask for one.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-suppressions.txt
fi

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
# Widgets run without a display in tests.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
