#!/usr/bin/env bash
# Builds the Debian package from the build directory and reads it back with
# dpkg-deb: the control fields apt relies on, the version the changelog and
# the program give, exactly the installed files, owned by root with the modes
# a package needs; and lintian finds nothing wrong with it.
set -euo pipefail
build=$1
files=$(realpath "$2")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
debs=("$out"/zorvend_*.deb)
((${#debs[@]} == 1)) || { echo "FAIL: expected one package, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb cannot read $deb"
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == zorvend ]] || fail "Package: $(field Package)"
version=$(field Version)
[[ $version == "$("$build/src/app/zorvend" --version | sed 's/^zorvend //')-1" ]] || fail "Version: $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "Maintainer or Description missing"
# Read from the binary by dpkg-shlibdeps: the program cannot start without Qt
# Widgets and libjpeg.
depends=$(field Depends)
for library in libqt6widgets6 libjpeg62-turbo libc6; do
  [[ ", $depends" == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
[[ $(basename "$deb") == "zorvend_${version}_$(field Architecture).deb" ]] || fail "file name $(basename "$deb")"
unpacked=$out/unpacked
dpkg-deb --extract "$deb" "$unpacked"
changelog=$(zcat "$unpacked/usr/share/doc/zorvend/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version)
[[ $changelog == "$version" ]] || fail "changelog.Debian.gz is at $changelog, the package at $version"

entry=$unpacked/usr/share/applications/zorvend.desktop
grep -qx 'Exec=/usr/bin/zorvend' "$entry" || fail "the package's desktop entry: $(grep '^Exec=' "$entry")"

contents=$(dpkg-deb --contents "$deb")
if ! diff <(sed 's|^|./usr/|' "$files" | sort) <(awk '$1 !~ /^d/ {print $6}' <<<"$contents" | sort) >&2; then
  fail "packaged files differ from $files (< expected, > packaged)"
fi
if awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x") || ($1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")' <<<"$contents" | grep .; then
  fail "entries above are not root-owned with modes 755/644"
fi

# Debian's own checks. The one warning left is about uploads to Debian's
# archive, whose first upload closes a bug asking for the package; this
# package is not uploaded there.
if ! out=$(lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" 2>/dev/null); then
  fail "lintian: $out"
fi
exit $status
