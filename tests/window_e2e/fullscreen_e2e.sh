#!/usr/bin/env bash
# Fullscreen on a bare X server (Xvfb, no window manager, as in a kiosk):
# Alt+Enter makes the window cover the screen with the whole picture in it,
# and a second Alt+Enter gives the window back its place and size with the
# whole picture again. The same from --fullscreen at the start. The window's
# geometry is read back with xwininfo, its picture grabbed and compared with
# pcrun's snapshot.
#
# usage: fullscreen_e2e.sh BANNERC_BINARY PCRUN_BINARY
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
# shellcheck source=screen_compare.sh
source "$here/screen_compare.sh"

if (($# != 2)); then
    sed -n '9p' "$0" >&2
    exit 2
fi
program=$(realpath "$1")
pcrun=$(realpath "$2")
e2e_scratch fullscreen_e2e

# "X Y WIDTH HEIGHT" of window $1 on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# expect_geometry WINDOW "X Y W H" WHAT: waits a moment for the geometry.
expect_geometry() {
    local got=""
    for _ in $(seq 30); do
        got=$(geometry "$1")
        [[ $got == "$2" ]] && return 0
        sleep 0.1
    done
    fail "$3: the window is at $got (x y width height), not $2"
    return 1
}

expect_picture() {
    wait_for_screen "$1" "$tmp/picture.png" "$tmp" 10 || fail "$2: the window does not show the whole picture"
}

"$pcrun" bannerc --snapshot 1500:"$tmp/picture.png" --timeout 1600 >/dev/null 2>&1
[[ -s $tmp/picture.png ]] || { echo "FAIL: pcrun made no snapshot of the picture" >&2; exit 1; }
start_xvfb "$tmp" || exit 1
read -r screen_w screen_h < <(xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')
full="0 0 $screen_w $screen_h"

# start ARGS...: bannerc with ARGS, its window's id in $window.
start() {
    (cd "$tmp" && SDL_AUDIODRIVER=dummy exec timeout -k 5 60 "$program" --dir "$tmp" "$@" >/dev/null 2>"$tmp/err") &
    program_pid=$!
    window=$(wait_for_window bannerc)
    [[ -n $window ]] || { echo "FAIL: no window titled bannerc appeared" >&2; cat "$tmp/err" >&2; exit 1; }
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
}

alt_enter() {
    xdotool key alt+Return
    sleep 0.5
}

# A small window, centred: full screen, then back.
start --scale 1
windowed="$(((screen_w - 640) / 2)) $(((screen_h - 480) / 2)) 640 480"
expect_geometry "$window" "$windowed" "--scale 1"
expect_picture "$window" "--scale 1"
alt_enter
expect_geometry "$window" "$full" "the first Alt+Enter"
expect_picture "$window" "the first Alt+Enter"
alt_enter
expect_geometry "$window" "$windowed" "the second Alt+Enter"
expect_picture "$window" "the second Alt+Enter"
alt_enter
expect_geometry "$window" "$full" "the third Alt+Enter"
stop_process "$program_pid"
program_pid=""

# Full screen from the start, then the default window.
start --fullscreen
expect_geometry "$window" "$full" "--fullscreen"
expect_picture "$window" "--fullscreen"
alt_enter
read -r _ _ w h < <(geometry "$window")
((w > 0 && w < screen_w || h < screen_h)) || fail "Alt+Enter after --fullscreen: the window still covers the screen"
expect_picture "$window" "Alt+Enter after --fullscreen"
stop_process "$program_pid"
program_pid=""

((failures == 0)) || exit 1
echo "PASS: fullscreen and back without a window manager"
