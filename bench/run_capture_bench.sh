#!/usr/bin/env bash
# Builds and runs the capture benchmark on a private 1920x1080 Xvfb: Zorvend's
# grab, crop, encode and write against whole scrot and maim processes on the
# same display and regions. Prints the medians, the ratios and peak memory.
# Usage: bash bench/run_capture_bench.sh [runs per benchmark, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

# The yardsticks, and GNU time for their peak memory.
missing=()
for tool in scrot maim; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ -x /usr/bin/time ] || missing+=(time)
if ((${#missing[@]})); then
  if [ "$(id -u)" != 0 ]; then
    echo "run_capture_bench.sh: missing ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  flock /tmp/zorvend-apt.lock apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

bash scripts/deps.sh --tests
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZORVEND_TESTS=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target capture_bench >/dev/null
build-bench/bench/capture_bench --runs="${1:-30}"
