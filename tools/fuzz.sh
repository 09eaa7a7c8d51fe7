#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer + ASan + UBSan) in build-fuzz/
# and runs each one for a fixed time, starting from its committed seeds.
#   tools/fuzz.sh               every target for 20 seconds (CI)
#   tools/fuzz.sh 600 bitmap_import private_profile
#                               the named targets (default: all) for 600 seconds each
# New inputs go to build-fuzz/corpus/<target>/; an input that fails is written to
# build-fuzz/findings/<target>/ and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

seconds=${1:-20}
shift || true
targets=("$@")

build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENWOLDE_FUZZ=ON -DFENWOLDE_BUILD_APP=OFF -DFENWOLDE_BUILD_TESTS=OFF >/dev/null
# Every target tests/fuzz/CMakeLists.txt defines, unless some were named.
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <"$build_dir/tests/fuzz/targets.txt"
cmake --build "$build_dir" --target fenwolde_fuzz_targets -j "$(nproc)"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Targets that read files write each input to a scratch file; in memory where possible.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
failed=()
for target in "${targets[@]}"; do
  corpus=$build_dir/corpus/$target
  findings=$build_dir/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== $target: ${seconds}s"
  # -timeout: one input taking longer than 10 s counts as a hang; -rss_limit_mb bounds memory.
  if ! "$build_dir/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/seeds/$target" \
      2>"$build_dir/$target.log"; then
    tail -60 "$build_dir/$target.log"
    failed+=("$target")
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "$build_dir/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in $build_dir/findings/)"
  exit 1
fi
