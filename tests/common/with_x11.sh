#!/usr/bin/env bash
# Runs a command against a private X server of its own (Xvfb at a laptop's size), with a window
# manager when the first argument is --wm: the tests that need real windows, mapped and given
# focus by a real server, instead of the offscreen platform.
# Usage: with_x11.sh [--wm] COMMAND [ARGS...]
set -uo pipefail
wm=0
if [ "${1:-}" = "--wm" ]; then
    wm=1
    shift
fi
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 1; }
if [ "$wm" = 1 ] && ! command -v openbox >/dev/null; then
    echo "openbox is not installed"
    exit 1
fi
work="$(mktemp -d)"
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display itself and writes its number once it takes connections.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
x_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
if [ "$wm" = 1 ]; then
    openbox >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # The window manager owns the screen once it has selected the root window's events.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
"$@"
