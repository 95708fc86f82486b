#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Zorvend
# needs. Idempotent: when all are present it asks apt nothing.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  libjpeg62-turbo-dev
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-shape0-dev libxcb-xfixes0-dev
  libgtest-dev libbenchmark-dev
  # the desktop program: Qt for the tray, boxes and loop, XCB for the hotkey
  qt6-base-dev libxcb-keysyms1-dev x11proto-dev fonts-dejavu-core
  # tests and demonstration: a private X server and tools to drive it
  xvfb xauth x11-utils x11-xserver-utils xdotool
  libjpeg-turbo-progs
  trayer imagemagick
  # the overlay's tests with a compositor, and with picom under openbox
  xcompmgr picom openbox
  # the formatter's fuzz target: clang with libFuzzer
  clang libclang-rt-dev
  # glibc locale sources, for the file-name tests against real locales
  locales
  # packaging checks: the validators and the Debian package tools
  desktop-file-utils man-db file dpkg-dev
  # the Windows build: mingw-w64 cross compiler, nasm for libjpeg-turbo's
  # SIMD code (dpkg-dev above unpacks Debian's source package), GoogleTest's
  # sources, Wine to run the result (its user locales come from the
  # glibc locales generated below)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm googletest
  wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" != 0 ]; then
    echo "deps.sh: missing packages (${missing[*]}); run as root to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locales the file-name tests read, built from glibc's sources.
# localedef adds each to the system's locale archive (creating it if need be).
required_locales=(en_US.UTF-8 ru_RU.UTF-8 de_DE.UTF-8 ja_JP.UTF-8 de_DE.ISO-8859-1)
for name in "${required_locales[@]}"; do
  # locale -a lists "de_DE.ISO-8859-1" as "de_DE.iso88591".
  listed="${name%%.*}.$(printf %s "${name#*.}" | tr -d - | tr "[:upper:]" "[:lower:]")"
  locale -a 2>/dev/null | grep -qxF "$listed" && continue
  if [ "$(id -u)" != 0 ]; then
    echo "deps.sh: locale $name is missing; run as root to generate it" >&2
    exit 1
  fi
  localedef -i "${name%%.*}" -f "${name#*.}" "$name"
done
