#!/usr/bin/env bash
# Builds and runs the JPEG benchmark; prints each median and, per picture,
# the writers' times as multiples of a bare libjpeg encode, and the band
# encoder's Huffman coder as a multiple of libjpeg's. Repetitions are
# interleaved so that a change in the machine's load hits every benchmark
# alike.
# Usage: bash bench/run_jpeg_bench.sh [--busy] [benchmark options]
#   --busy  keeps one core busy with a compile beside the benchmark
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

busy=false
if [ "${1:-}" = --busy ]; then
  busy=true
  shift
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZORVEND_TESTS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target jpeg_bench >/dev/null

if $busy; then
  # One compiler at a time, over and over: one core's worth of load.
  ( while :; do g++ -std=c++20 -O2 -Isrc -c src/core/file_name/date_time_format.cpp -o /dev/null; done ) &
  compile=$!
  trap 'kill $compile 2>/dev/null; wait $compile 2>/dev/null || true' EXIT
  echo "one core busy with a compile (process $compile)"
fi

build-bench/bench/jpeg_bench --benchmark_repetitions="${REPETITIONS:-15}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@" | tee /dev/stderr |
awk '$1 ~ /_median$/ {
       n = split($1, part, "/"); what = part[1]; picture = part[2] "/" part[3]
       t[what, picture] = $2 / 1000
       if (!(picture in seen)) { seen[picture] = 1; order[++count] = picture }
     }
     END {
       print ""
       for (i = 1; i <= count; ++i) {
         p = order[i]; bare = t["BareLibjpeg", p]
         printf "%-18s wall medians (ms): bare libjpeg %.2f, plain writer %.2f, capture encoder %.2f; ratios to bare: plain %.3f, capture %.3f\n",
           p, bare, t["PlainWriter", p], t["CaptureEncoder", p], t["PlainWriter", p] / bare, t["CaptureEncoder", p] / bare
         if (("HuffmanBand", p) in t)
           printf "%-18s Huffman alone (ms): libjpeg %.2f, band coder %.2f, ratio %.3f; SaveJpegFile %.2f\n",
             p, t["HuffmanLibjpeg", p], t["HuffmanBand", p], t["HuffmanBand", p] / t["HuffmanLibjpeg", p], t["SaveJpegFile", p]
       }
     }'
