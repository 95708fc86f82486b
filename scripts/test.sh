#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, then the whole
# suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# short fuzzing runs of the date and time formatter and of the band JPEG
# encoder, then the Windows build under Wine.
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

# The date and time formatter and the band JPEG encoder under libFuzzer for
# a short while each: clang, in a build of its own with only the sources the
# fuzz targets need.
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$jobs"
fuzz() { # target, corpus directory, libFuzzer options
  local target=$1 corpus=build-fuzz/$2
  shift 2
  mkdir -p "$corpus"
  if ! "build-fuzz/$target" -max_total_time=20 -print_final_stats=1 "$@" "$corpus" >"build-fuzz/$target.log" 2>&1; then
    tail -n 60 "build-fuzz/$target.log"
    exit 1
  fi
  grep '^stat::' "build-fuzz/$target.log"
}
fuzz date_time_format_fuzz corpus -dict=tests/fuzz/date_time_format.dict
fuzz band_jpeg_encoder_fuzz jpeg-corpus

bash scripts/test-windows.sh
