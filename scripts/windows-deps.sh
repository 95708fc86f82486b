#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links statically, into
# BUILD_DIR/deps/prefix: libjpeg from Debian's libjpeg-turbo source package
# and GoogleTest from Debian's sources in /usr/src/googletest. A finished
# build is kept; a second run only checks its stamp.
#   usage: windows-deps.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
deps=$build/deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
licences=$prefix/share/licenses/libjpeg-turbo
stamp=$prefix/.complete
jobs=$(nproc)

if [ -f "$stamp" ] && [ -f "$licences/LICENSE.md" ]; then
  exit 0
fi
rm -rf "$deps"
mkdir -p "$deps" "$prefix/include" "$prefix/lib"

# apt-get source needs a deb-src entry; add one for the running release.
if ! apt-cache showsrc libjpeg-turbo >/dev/null 2>&1 || [ -z "$(apt-cache showsrc libjpeg-turbo 2>/dev/null)" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "windows-deps.sh: no deb-src entry for libjpeg-turbo; run as root to add one" >&2
    exit 1
  fi
  . /etc/os-release
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $VERSION_CODENAME main" \
    >/etc/apt/sources.list.d/zorvend-src.list
  apt-get update -q
fi

# Debian's source with Debian's patches applied (dpkg-source runs inside apt-get source).
(cd "$deps" && apt-get source -q libjpeg-turbo >/dev/null 2>&1) || {
  echo "windows-deps.sh: apt-get source libjpeg-turbo failed" >&2
  exit 1
}
src=$(find "$deps" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)

# SIMD on (nasm): it costs a few seconds once and makes every capture's
# encoding several times faster.
cmake -S "$src" -B "$deps/libjpeg-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON >/dev/null
cmake --build "$deps/libjpeg-build" -j"$jobs" --target jpeg-static >/dev/null
# Only the library and its four public headers; the tools are not needed.
cp "$deps/libjpeg-build/libjpeg.a" "$prefix/lib/"
cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$deps/libjpeg-build/jconfig.h" "$prefix/include/"
# Its licence texts, which travel with the program that links it.
mkdir -p "$licences"
cp "$src/LICENSE.md" "$src/README.ijg" "$licences/"

cmake -S /usr/src/googletest -B "$deps/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF >/dev/null
cmake --build "$deps/googletest-build" -j"$jobs" >/dev/null
cmake --install "$deps/googletest-build" >/dev/null

rm -rf "$deps/libjpeg-build" "$deps/googletest-build" "$src" "$deps"/libjpeg-turbo_*
touch "$stamp"
