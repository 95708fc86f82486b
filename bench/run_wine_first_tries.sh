#!/usr/bin/env bash
# How reliable the Wine end-to-end tests are: runs build/tests/wine_program_tests
# RUNS times in a row, each run once and never again, and counts the runs
# that pass on their first and only try; the first failure ends the series
# with its output. With --load, two compilers build Zorvend over and over
# beside it, as the builds of others load a shared machine.
#   usage: run_wine_first_tries.sh [--load] RUNS [GTEST_FILTER]
# Needs the builds that scripts/test-windows.sh makes; uses a Wine prefix
# of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

load=false
if [ "${1:-}" = --load ]; then
  load=true
  shift
fi
runs=${1:?usage: run_wine_first_tries.sh [--load] RUNS [GTEST_FILTER]}
filter=${2:-*}

export WINEPREFIX=$PWD/build-win/first-tries-prefix ZORVEND_WINDOWS_BUILD=$PWD/build-win \
  LOCPATH=$PWD/build-win/locales
bash scripts/wine-prefix.sh "$WINEPREFIX"

loaders=()
stop_loaders() {
  for pid in "${loaders[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
}
trap stop_loaders EXIT
if $load; then
  for n in 1 2; do
    # Each in a process group of its own, so that stopping it stops its
    # compilers too.
    setsid bash -c 'while :; do
        rm -rf "$0" && cmake -S . -B "$0" -DZORVEND_TESTS=OFF -DZORVEND_BENCH=OFF >/dev/null &&
          cmake --build "$0" -j1 >/dev/null 2>&1
      done' "$PWD/build-win/load-$n" &
    loaders+=("$!")
  done
fi

out=$(mktemp)
passed=0
for run in $(seq "$runs"); do
  start=$(date +%s)
  if build/tests/wine_program_tests --gtest_filter="$filter" >"$out" 2>&1; then
    passed=$((passed + 1))
    echo "run $run: passed in $(($(date +%s) - start)) s"
  else
    cat "$out"
    echo "run $run: FAILED; $passed of $runs passed before it"
    rm -f "$out"
    exit 1
  fi
done
rm -f "$out"
echo "$passed of $runs runs passed on their first try (filter $filter, load: $load)"
