#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for RUNS inputs (default a million).
#   fuzz/run.sh [RUNS] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-1000000}
BUILD=${2:-build/fuzz}
cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build "$BUILD" -j4
for h in fuzz_package_cutter fuzz_message_decode fuzz_tcp_cutter fuzz_handshake; do
  corpus="$BUILD/corpus/$h"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$h"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "== $h: $RUNS runs"
  "$BUILD/$h" -runs="$RUNS" -max_len=4096 -print_final_stats=1 "${args[@]}" 2>&1 | grep -E "stat::number_of_executed_units|ERROR|SUMMARY|Done" || true
done
