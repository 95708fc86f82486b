#!/usr/bin/env bash
# Installs the build into a staging root and checks the tree with the tools
# a distribution checks it with: the exact list of files (relative to /usr),
# the desktop entries with desktop-file-validate, the AppStream metadata with
# appstreamcli against the tree it describes, the manual page with
# man --warnings, the program as an executable, and every icon at the size
# its directory promises.
set -euo pipefail
build=$1
files=$(realpath "$2")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
cd "$stage/usr"

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

if ! diff <(sort "$files") <(find . -type f -printf '%P\n' | sort) >&2; then
  fail "installed files differ from $files (< expected, > installed)"
fi

for entry in share/applications/zorvend.desktop share/doc/zorvend/examples/autostart/zorvend.desktop; do
  # Hints pass: listing both Utility and Graphics is wanted.
  if ! out=$(desktop-file-validate "$entry" 2>&1) || grep -Eq 'error:|warning:' <<<"$out"; then
    fail "$entry: $out"
  fi
  exec=$(sed -n 's/^Exec=//p' "$entry")
  [[ -x bin/${exec#/usr/bin/} ]] || fail "$entry: Exec=$exec is not the installed program"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ -e share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "$entry: no icon named '$icon' installed"
done

# KWin grants its screenshot interface to the program the entry names by
# its installed path; the autostart example runs whatever zorvend is on PATH.
entry=share/applications/zorvend.desktop
grep -qx 'Exec=/usr/bin/zorvend' "$entry" || fail "$entry: $(grep '^Exec=' "$entry"), not the installed path"
grep -qx 'X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2' "$entry" || fail "$entry: grants no ScreenShot2"
# Another prefix, another path.
other=$(mktemp -d)
DESTDIR=$other cmake --install "$build" --prefix /opt/zorvend >/dev/null
grep -qx 'Exec=/opt/zorvend/bin/zorvend' "$other/opt/zorvend/$entry" ||
  fail "installed under /opt/zorvend: $(grep '^Exec=' "$other/opt/zorvend/$entry")"
rm -rf "$other"

# The metainfo with the desktop entry and icon it points to; pedantic hints
# count as failures too. Its newest release is the program's version.
if ! out=$(appstreamcli validate-tree --pedantic --no-net "$stage" 2>&1) || grep -Eq '^ *[EWIP]: ' <<<"$out"; then
  fail "appstreamcli validate-tree: $out"
fi
version=$(bin/zorvend --version)
metainfo=(share/metainfo/*.metainfo.xml)
newest=$(grep -m1 -o '<release version="[^"]*"' "${metainfo[0]}")
[[ $newest == "<release version=\"${version#zorvend }\"" ]] || fail "${metainfo[0]}: newest $newest, program: $version"

# The page names the Russian menu items, so it is read as a UTF-8 user reads it.
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l share/man/man1/zorvend.1.gz 2>&1 >/dev/null) || fail "man failed"
[[ -z $out ]] || fail "man --warnings: $out"

for size in 16 22 24 32 48 64 128 256; do
  got=$(file -b "share/icons/hicolor/${size}x$size/apps/zorvend.png")
  [[ $got == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "${size}x$size icon: $got"
done
got=$(file -b bin/zorvend)
[[ $got == "ELF "*" executable"* ]] || fail "bin/zorvend: $got"
got=$(file -b share/icons/hicolor/scalable/apps/zorvend.svg)
[[ $got == "SVG Scalable Vector Graphics image"* ]] || fail "scalable icon: $got"
exit $status
