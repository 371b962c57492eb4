#!/usr/bin/env bash
# Sets up the machine, builds with warnings as errors and runs every test, in
# C.UTF-8 and then in ca_ES.UTF-8.
# On a machine with cores to spare, the same tests also run under
# AddressSanitizer and UBSan (set PRAXA_ASAN=0 to skip, 1 to force).
# Last, each fuzz target runs for PRAXA_FUZZ_SECONDS (default 60; 0 skips).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
# Once more on a Catalan desktop, as the applicants' are: a number or date that
# follows the locale fails here.
LANG=ca_ES.UTF-8 LC_ALL=ca_ES.UTF-8 PRAXA_TEST_LOCALE=ca_ES.UTF-8 ctest --preset ci -j "$jobs"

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

# The readers of outside input under libFuzzer, from the seed corpus; a crash
# fails the run and leaves its input in build/fuzz/.
fuzz_seconds=${PRAXA_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
    export ASAN_OPTIONS=detect_leaks=0
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"
    for target in pdf solicitud lectores; do
        corpus=$(mktemp -d)
        build/fuzz/tests/fuzz/praxa_fuzz_$target -max_total_time="$fuzz_seconds" -timeout=10 \
            -print_final_stats=1 -dict=tests/fuzz/$target.dict \
            -artifact_prefix=build/fuzz/$target- "$corpus" tests/fuzz/corpus/$target
        rm -rf "$corpus"
    done
fi
