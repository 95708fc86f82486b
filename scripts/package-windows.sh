#!/usr/bin/env bash
# Makes the Windows downloads: cross-builds Zorvend with mingw-w64 (with
# libjpeg-turbo cross-built from Debian's source package) and packs
# build-win/packages/zorvend-VERSION-windows-x64.zip, the portable program,
# and build-win/packages/zorvend-VERSION-setup.exe, the installer (NSIS).
# The Windows tests are built alongside; scripts/test-windows.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
werror=${CI:+ON}

bash scripts/deps.sh --windows
bash scripts/windows-deps.sh "$build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$PWD/$build/deps/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DZORVEND_BENCH=OFF -DZORVEND_WERROR="${werror:-OFF}"
cmake --build "$build" -j"$(nproc)"
cmake --build "$build" --target windows_packages
ls -1 "$PWD/$build"/packages/*
