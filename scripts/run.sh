#!/usr/bin/env bash
# Sets up, builds the programs (not the tests) and starts the machine in a window on the
# default machine directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target programs
exec build/programs/pc98 "$@"
