#!/usr/bin/env bash
# Converts every file of a folder through both engine interfaces (the image interface in
# each of the twelve formats, and the text interface) under the ASan + UBSan build, with a
# time and memory limit per file and format, and prints a summary.
#   tools/hostile-run.sh <folder> [options of tools/hostile_run.py, see --help]
# The driver is built in build-asan/ (as tools/test.sh --sanitize builds it).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  exec python3 tools/hostile_run.py --help
fi

bash tools/install-deps.sh
build_dir=build-asan
cmake -S . -B "$build_dir" -G Ninja -DFENWOLDE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build_dir" --target hostile_convert -j "$(nproc)" >/dev/null
exec python3 tools/hostile_run.py --driver "$build_dir/tests/hostile/hostile_convert" "$@"
