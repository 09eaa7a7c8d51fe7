#!/usr/bin/env bash
# Builds Fenwolde and starts the desktop program.
set -euo pipefail
# CDPATH cleared: a relative cd would otherwise look through it first.
CDPATH= cd -- "$(dirname -- "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target fenwolde
exec build/app/fenwolde "$@"
