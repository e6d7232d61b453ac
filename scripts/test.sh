#!/usr/bin/env bash
# Sets up, builds and runs every test: once plain, once with AddressSanitizer (leaks
# detected, in the programs the tests start too) and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNAVORA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure --timeout 300 -j"$jobs"
# A short smoke of every fuzz target, the same inputs every run.
FUZZ_RUNS=2000 scripts/fuzz.sh 10
