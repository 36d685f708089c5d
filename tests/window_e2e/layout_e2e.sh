#!/usr/bin/env bash
# The host's keyboard layout in the window: under Xvfb with the German
# layout, a request typed with its keys writes the characters the layout
# shows (Z and Y trade places with the US layout, - sits on the US / key).
# The keys are sent by position (X keycodes, not characters), so only the
# window's layout handling can make German characters of them; and the
# server's keymap is read back first: an X server that kept its US map
# whatever setxkbmap said cannot show the layout, and the check skips.
# The keys go in once the window shows the menu, as pcrun shows it.
#   usage: layout_e2e.sh ORDERDESK_BINARY PCRUN_BINARY
# Exit status 77: skipped (the server did not take the German layout).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
# shellcheck source=screen_compare.sh
source "$here/screen_compare.sh"

program=$(realpath "$1")
pcrun=$(realpath "$2")
tmp=$(mktemp -d)
cleanup() { stop_xvfb; rm -rf "$tmp"; }
trap cleanup EXIT

mkdir "$tmp/headless"
"$pcrun" orderdesk --dir "$tmp/headless" --snapshot 7000:"$tmp/menu.png" --timeout 7100 >/dev/null 2>&1
[[ -s $tmp/menu.png ]] || { echo "FAIL: pcrun made no snapshot of the menu" >&2; exit 1; }

start_xvfb "$tmp" || exit 1
setxkbmap -display "$DISPLAY" de || { echo "FAIL: setxkbmap de" >&2; exit 1; }
# The first keysym of the key at position AD06 (US y, German z), as the server holds it.
ad06=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null |
    awk '/key <AD06>/ { on = 1 } on && /\[/ { sub(/.*\[[ \t]*/, ""); sub(/[ \t]*[,\]].*/, ""); print; exit }')
if [[ $ad06 != z ]]; then
    echo "SKIP: this X server kept its keymap after setxkbmap de (AD06 types ${ad06:-nothing}, not z); no layout to test" >&2
    exit 77
fi
mkdir "$tmp/work"
(cd "$tmp/work" && exec timeout -k 5 90 "$program" >"$tmp/out.txt" 2>"$tmp/err.txt") &
pid=$!
window=$(wait_for_window orderdesk)
[[ -n $window ]] || { echo "FAIL: no window" >&2; exit 1; }
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
wait_for_screen "$window" "$tmp/menu.png" "$tmp" 40 || { echo "FAIL: the menu did not appear" >&2; exit 1; }
sleep 0.5                                  # the fade's last steps, then the menu's key read
xdotool key Return                         # request artwork
sleep 1
# X keycodes of the keys by position (evdev): AD06 29, AD09 32, AD03 26,
# AB10 61, AB01 52, AC01 38, AC08 45; with Shift for the capitals. On the
# German layout they type "Zoe-Yak", on the US one "Yoe/Zak".
xdotool key --delay 120 shift+29 32 26 61 shift+52 38 45    # the board's name
xdotool key Return
sleep 0.3
xdotool key --delay 120 shift+29 shift+52                   # its initials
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
