#!/usr/bin/env bash
# Makes the Wine prefix PREFIX once (wineboot takes about ten seconds) and
# leaves no Wine server running. Safe to run from parallel jobs.
#   usage: wine-prefix.sh PREFIX
set -euo pipefail
export WINEPREFIX=$1
# Marks a finished prefix with a home of its own (a prefix made before homes
# were its own is made again).
stamp=$WINEPREFIX/.complete-own-home
[ -f "$stamp" ] && exit 0
export WINEDEBUG=-all
# No Mono or Gecko: nothing here uses .NET or HTML, and the prompts to
# install them would stall a headless run.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$stamp" ] && exit 0
rm -rf "$WINEPREFIX" "$WINEPREFIX-home"
# Wine links the Windows user's folders (Pictures, Documents, ...) to the
# home directory it is made in: a home of the prefix's own keeps what tests
# write there out of the real one.
mkdir -p "$WINEPREFIX-home"
HOME=$WINEPREFIX-home wineboot -i >/dev/null 2>&1
# Unmanaged windows: under a window manager's management every hide of a
# full-screen window waits two seconds for a reply that never comes.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
touch "$stamp"
