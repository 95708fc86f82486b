#!/usr/bin/env bash
# The Windows stage of the tests: cross-builds Zorvend, its downloads (zip
# and installer) and its test suites with mingw-w64 against statically
# cross-built libjpeg and GoogleTest, runs the suites under Wine on a private
# X server, then the program, the zip and the installer end to end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
jobs=$(nproc)
werror=${CI:+ON}

bash scripts/package-windows.sh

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
# -k ends a server that is slow to go with SIGKILL and returns at once.
wineserver -k
wineserver -w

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
export ZORVEND_WINDOWS_BUILD=$PWD/$build LOCPATH=$locales
build/tests/wine_program_tests
