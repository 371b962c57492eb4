#!/usr/bin/env bash
# Sets up the machine, builds with warnings as errors and runs every test.
# On a machine with cores to spare, the same tests also run under
# AddressSanitizer and UBSan (set PRAXA_ASAN=0 to skip, 1 to force).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

asan=${PRAXA_ASAN:-auto}
if [ "$asan" = auto ]; then
    if [ "$jobs" -ge 6 ]; then asan=1; else asan=0; fi
fi
if [ "$asan" = 1 ]; then
    export ASAN_OPTIONS=detect_leaks=0
    cmake --preset asan
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
fi
