#!/usr/bin/env bash
# The Windows stage of the tests: cross-builds Zorvend and its test suites
# with mingw-w64 against statically cross-built libjpeg and GoogleTest, and
# runs the suites under Wine on a private X server.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
jobs=$(nproc)
werror=${CI:+ON}

bash scripts/deps.sh --tests
bash scripts/windows-deps.sh "$build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$PWD/$build/deps/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DZORVEND_BENCH=OFF -DZORVEND_WERROR="${werror:-OFF}"
cmake --build "$build" -j"$jobs"

export WINEPREFIX=$PWD/$build/wineprefix
unset DISPLAY
bash scripts/wine-prefix.sh "$WINEPREFIX"

# A private X server for the windows and the screen grab, on a display
# number it picks itself; and one Wine server for the whole run instead of
# one per test program. Both are stopped however the run ends, Wine first.
displayfd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp 3>"$displayfd" &
xvfb=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$displayfd"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$displayfd")
wineserver -p
# The first program of a session starts Wine's own services; start them
# here rather than inside the first tests, which run in parallel.
bash scripts/wine-run.sh "$WINEPREFIX" cmd /c exit
ctest --test-dir "$build" --output-on-failure -j"$jobs"
wineserver -k

# The program end to end: zorvend.exe under Wine in X servers of the test's
# own with trayer, driven by a Linux test program from the normal build.
# Wine takes the user's regional settings from the POSIX locale, which must
# exist: the Russian one is generated here, into the build tree.
locales=$PWD/$build/locales
if [ ! -d "$locales/ru_RU.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEND_TESTS=ON -DZORVEND_WERROR="${werror:-OFF}"
cmake --build build -j"$jobs" --target wine_program_tests
export ZORVEND_WINDOWS_PROGRAM=$PWD/$build/src/app/zorvend.exe LOCPATH=$locales
build/tests/wine_program_tests
