#!/usr/bin/env bash
# Installs the Debian packages Zorvend needs, and no more:
#   deps.sh          to build Zorvend and its Debian package and to run it,
#                    including run.sh's demonstration where there is no display
#   deps.sh --windows  that, and the cross tool chain and installer maker
#                    that build the Windows downloads (package-windows.sh)
#   deps.sh --tests  all of the above, and everything the tests and
#                    benchmarks use
# Idempotent: when all are present it asks apt nothing.
set -euo pipefail

# Building and running. Whatever only the tests use belongs in test_packages.
build_packages=(
  # the tool chain
  cmake g++ make pkg-config
  # the encoder, and zlib for the clipboard's PNG
  libjpeg62-turbo-dev zlib1g-dev
  # the desktop program: Qt for the tray, boxes, loop and overlay window
  # (qt6-base-dev brings the xcb platform plugin), a font for Qt's text, XCB
  # for the hotkey, the monitors and the grab, xkbcommon for the hotkey's key
  qt6-base-dev fonts-dejavu-core
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-shape0-dev libxcb-xfixes0-dev libxcb-composite0-dev
  libxkbcommon-x11-dev x11proto-dev
  # the Debian package: cpack reads the program with file and dpkg-shlibdeps
  dpkg-dev file
  # run.sh's demonstration without a display: a private X server, xdpyinfo
  # and xwininfo, key presses and drags, a tray host, a compositor, and
  # ImageMagick for the picture behind and the picture of the screen
  xvfb x11-utils xdotool trayer xcompmgr imagemagick
  # the Wayland platform: libwayland-client and wayland-cursor, wayland-scanner,
  # the protocol files (viewporter; the wlroots layer shell and screen copy as
  # librust-wayland-protocols-dev ships them) and Qt's wayland plugin
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev qt6-wayland
  # GNOME's screen: one frame of Mutter's screen cast, read through PipeWire
  libpipewire-0.3-dev
)

# Only for scripts/test.sh and the benchmarks, on top of the above.
test_packages=(
  # the test and benchmark frameworks
  libgtest-dev libbenchmark-dev
  # the clipboard tests: xclip and wl-clipboard paste, libpng decodes
  xclip wl-clipboard libpng-dev
  # more X tools: xset and xrandr for the tests, setxkbmap and xkbcomp for
  # the keyboard layouts
  xauth x11-xserver-utils x11-xkb-utils libjpeg-turbo-progs
  # real pointer and key events sent by the tests themselves
  libxcb-xtest0-dev
  # the overlay's tests with picom under openbox
  picom openbox
  # the X11 benchmarks' yardsticks
  scrot maim
  # the Wayland tests: a headless sway (with swaybar) and swaybg in a session
  # bus of their own (dbus-run-session, dbus-send), grim for the reference
  # pictures, wtype for Alt+P, slurp for the benchmark's comparison
  sway swaybg dbus-daemon dbus-bin grim wtype slurp
  # the failed-capture tests: a StatusNotifierItem watcher and tray and a
  # notification service on a session bus of their own (dbus-daemon above)
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils dunst
  # the desktop portal tests: xdg-desktop-portal, xdg-desktop-portal-wlr for
  # its screenshots (it runs grim, and needs PipeWire running), and
  # xdg-desktop-portal-gtk, the Access backend without which the portal
  # offers no Screenshot
  pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  # the KDE Plasma tests: a headless KWin 5.27 (kwin_wayland --virtual, with
  # qtwayland5 for its Qt 5 clients and its ScreenShot2), the KDE portal
  # backend for the Screenshot portal and the global shortcut, and the
  # fake-input protocol through which the tests drive the pointer and keys
  kwin-wayland qtwayland5 xdg-desktop-portal-kde plasma-wayland-protocols
  # KDE's Screenshot portal as Plasma users have it: its dialogs (without
  # them the backend fails every request, and never cancels)
  plasma-workspace qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  # the GNOME tests: a headless GNOME Shell 43 with its portal backend,
  # gnome-screenshot (the Shell lets the name it owns take screenshots),
  # WirePlumber for PipeWire's screen casts (Zorvend's pictures of the
  # screen), and the AppIndicator extension
  # as the tray
  gnome-shell xdg-desktop-portal-gnome gnome-screenshot wireplumber gnome-shell-extension-appindicator
  # the formatter's fuzz target: clang with libFuzzer
  clang libclang-rt-dev
  # glibc locale sources, for the file-name tests against real locales
  locales
  # the packaging checks: validators of the desktop entries, the manual
  # page, the AppStream metadata and the Debian package
  desktop-file-utils man-db appstream lintian
  # Wine to run the Windows build (its user locales come from the glibc
  # locales generated below)
  wine wine64
)

# The Windows downloads: the mingw-w64 cross compiler and its zlib, nasm for
# libjpeg-turbo's SIMD code (dpkg-dev above unpacks Debian's source package),
# GoogleTest's sources for the Windows tests built beside the program, and
# NSIS for the installer.
windows_packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev nasm googletest nsis
)

packages=("${build_packages[@]}")
tests=false
case "$*" in
  "") ;;
  --windows) packages+=("${windows_packages[@]}") ;;
  --tests) tests=true; packages+=("${windows_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: deps.sh [--windows | --tests]" >&2; exit 2 ;;
esac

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

$tests || exit 0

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
