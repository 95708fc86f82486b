#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, then the whole
# suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, a
# short fuzzing run of the date and time formatter, then the Windows build
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh --tests

jobs=$(nproc)
werror=${CI:+ON}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEND_TESTS=ON -DZORVEND_BENCH=ON \
  -DZORVEND_WERROR=${werror:-OFF}
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZORVEND_SANITIZE=ON -DZORVEND_BENCH=OFF -DZORVEND_WERROR=${werror:-OFF}
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The date and time formatter under libFuzzer for a short while: clang, in a
# build of its own with only the sources the fuzz target needs.
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$jobs"
mkdir -p build-fuzz/corpus
if ! build-fuzz/date_time_format_fuzz -max_total_time=20 -print_final_stats=1 \
    -dict=tests/fuzz/date_time_format.dict build-fuzz/corpus >build-fuzz/fuzz.log 2>&1; then
  tail -n 60 build-fuzz/fuzz.log
  exit 1
fi
grep '^stat::' build-fuzz/fuzz.log

bash scripts/test-windows.sh
