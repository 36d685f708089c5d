#!/usr/bin/env bash
# The host's keyboard layout in the window: under Xvfb with the German
# layout, a request typed with its keys writes the characters the layout
# shows (Z and Y trade places with the US layout, - sits on the US / key).
#   usage: layout_e2e.sh ORDERDESK_BINARY
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"

program=$(realpath "$1")
tmp=$(mktemp -d)
cleanup() { stop_xvfb; rm -rf "$tmp"; }
trap cleanup EXIT

start_xvfb "$tmp" || exit 1
setxkbmap -display "$DISPLAY" de || { echo "FAIL: setxkbmap de" >&2; exit 1; }
mkdir "$tmp/work"
(cd "$tmp/work" && exec timeout -k 5 90 "$program" >"$tmp/out.txt" 2>"$tmp/err.txt") &
pid=$!
window=$(wait_for_window orderdesk)
[[ -n $window ]] || { echo "FAIL: no window" >&2; exit 1; }
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
sleep 7.5                                  # the intro, then the menu
xdotool key Return                         # request artwork
sleep 1
xdotool type --delay 120 'Zoe-Yak'         # the board's name
xdotool key Return
sleep 0.3
xdotool type --delay 120 'ZY'              # its initials
for _ in $(seq 17); do xdotool key --delay 120 Return; done
sleep 1.5
xdotool key Down
sleep 0.5
xdotool key Return                         # quit: the exit screen, then the end
timeout 20 xdotool search --sync --onlyvisible --name '^orderdesk - ended' >/dev/null 2>&1
xdotool key space
wait "$pid"
code=$?

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[[ $code == 0 ]] || fail "exit code $code: $(cat "$tmp/err.txt")"
files=$(cd "$tmp/work" && ls)
[[ $files == "ZYt.app" ]] || fail "the request file is '$files', not ZYt.app"
if [[ -f $tmp/work/ZYt.app ]]; then
    grep -q "^BBS Name             : Zoe-Yak$" "$tmp/work/ZYt.app" || fail "the board's name is not Zoe-Yak: $(head -5 "$tmp/work/ZYt.app")"
fi
((failures == 0)) || exit 1
echo "PASS: typed under the German layout, ZYt.app holds Zoe-Yak"
