#!/usr/bin/env bash
# Builds the libFuzzer targets with Debian's clang 16 (the default clang 14 cannot compile the
# Shift-JIS literals) and runs each for SECONDS (default 60). New findings land in
# build-fuzz/findings/TARGET/. FUZZ_RUNS=N runs N inputs from a fixed seed instead (SECONDS
# still caps it), so that a smoke run tries the same inputs every time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
packages=(clang-16 libclang-rt-16-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVORA_FUZZ=ON >/dev/null
targets=$(cd fuzz && ls ./*_fuzz.cpp | sed 's|^\./||; s|\.cpp$||')
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$(nproc)" --target $targets
for t in $targets; do
  mkdir -p "build-fuzz/findings/$t"
  echo "fuzz: $t for ${seconds}s"
  limits=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && limits+=(-runs="$FUZZ_RUNS" -seed=1)
  (cd "build-fuzz/findings/$t" && ASAN_OPTIONS=detect_leaks=1 ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer "../../fuzz/$t" "${limits[@]}" -timeout=10 -print_final_stats=0 2>"../../$t.log") ||
    { echo "fuzz: $t failed; see build-fuzz/$t.log"; tail -40 "build-fuzz/$t.log"; exit 1; }
done
