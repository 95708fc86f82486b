#!/usr/bin/env bash
# Sets everything up, builds Zorvend and starts it from the current
# directory, where its screenshots go.
#
# Without a display (a server, CI) it shows instead what Zorvend does: on a
# private X server with busy content and trayer as the tray host it takes one
# screenshot through the real Alt+P and a mouse drag, prints the JPEG's name,
# size and dimensions, and saves a PNG of the screen as it looked during the
# drag, overlay up. It stops what it started and exits 0.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

bash scripts/deps.sh
# Without the tests, whose packages deps.sh leaves out, in a new build
# directory; one that scripts/test.sh configured keeps its tests.
options=()
[ -f build/CMakeCache.txt ] || options=(-DZORVEND_TESTS=OFF -DZORVEND_BENCH=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target zorvend >/dev/null
zorvend=$repo/build/src/app/zorvend
cd "$here"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$zorvend"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "run.sh: $*" >&2; exit 1; }

# Waits up to 10 s for a shell condition.
wait_for() {
  for _ in $(seq 200); do
    eval "$1" && return 0
    sleep 0.05
  done
  return 1
}

echo "No display here: showing Zorvend on a private X server instead."
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for '[ -s "$work/display" ]' || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
# A private runtime directory and no session bus: the icon docks through XEmbed.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

# Something to take a screenshot of: a busy picture in a window covering the screen.
convert -size 1280x800 gradient:steelblue-orange \
  -fill white -stroke black -strokewidth 2 -font DejaVu-Sans-Bold -pointsize 64 \
  -annotate +140+300 'Зорвенд: Alt+P, drag, done' -stroke none \
  -fill seagreen -draw 'rectangle 180,420 520,700' -fill gold -draw 'polygon 600,700 700,450 800,700' \
  -fill crimson -draw 'circle 900,560 1000,660' \
  "$work/desktop.png"
display -geometry +0+0 "$work/desktop.png" &
pids+=($!)
wait_for 'xwininfo -root -tree | grep -q "1280x800+0+0"' || fail "the picture did not come up"

# A compositor, as on most desktops: the overlay is then translucent.
xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$work/trayer.log" 2>&1 &
pids+=($!)

before=$(ls -1 -- *.jpg 2>/dev/null | sort || true)
"$zorvend" 2>"$work/zorvend.log" &
zorvend_pid=$!
pids+=($zorvend_pid)

# The icon's window sits inside trayer's, deeper than the top-level windows.
docked() { xwininfo -root -tree | grep -Eq '^ {8,}0x[0-9a-f]+ "zorvend": \("zorvend"'; }
overlay_up() { xwininfo -name Form4 2>/dev/null | grep -q IsViewable; }
wait_for docked || fail "the tray icon did not dock"
echo "Zorvend is running (pid $zorvend_pid) on display $DISPLAY; its icon is in trayer."
wait_for '! overlay_up' || fail "the overlay did not go away after start"

xdotool key alt+p
wait_for overlay_up || fail "Alt+P did not bring the overlay up"
echo "Alt+P brought the overlay up; dragging from (160, 380) to (560, 720)."
xdotool mousemove 161 381 mousemove --sync 160 380 mousedown 1 mousemove --sync 560 720
picture=$here/zorvend-overlay.png
import -window root "$picture"
xdotool mouseup 1
wait_for '! overlay_up' || fail "the release did not take the screenshot"

new_shot() { comm -13 <(echo "$before") <(ls -1 -- *.jpg 2>/dev/null | sort) | head -n1; }
wait_for '[ -n "$(new_shot)" ]' || fail "no screenshot was written: $(cat "$work/zorvend.log")"
shot=$(new_shot)
echo
echo "Screenshot: $here/$shot"
echo "  $(stat -c %s -- "$shot") bytes, $(identify -format '%wx%h %m, quality %Q' -- "$shot")"
echo "The screen as it looked during the drag: $picture"
