#!/usr/bin/env bash
# orderdesk as a door behind a board, with a real telnet client as the
# caller: board.py listens on the loopback and negotiates, the caller is
# inetutils' telnet in tmux. Once with the socket passed only by its handle
# (standard input and output on /dev/null), once with the socket as standard
# input and output and --telnet. The caller's window grows in the menu and in
# a field (its size reports must not be typed), a whole request is typed and
# the door quit: the request file must be the fixture's, the exit code 0.
#
# usage: telnet_door_e2e.sh ORDERDESK
set -uo pipefail

if (($# != 1)); then
    sed -n '10p' "$0" >&2
    exit 2
fi
# Without a telnet client or tmux there is nothing to run: a skip (77), not a pass.
for tool in telnet tmux python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
orderdesk=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
socket="door-e2e-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
board_pid=
cleanup() {
    tmux_ kill-server 2>/dev/null
    [[ -n $board_pid ]] && kill "$board_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($mode): $*" >&2
    tmux_ capture-pane -p -t e2e >&2 2>/dev/null
    [[ -f $tmp/$mode/door.log ]] && cat "$tmp/$mode/door.log" >&2
    exit 1
}
# Waits until the pane shows TEXT (at most 30 s).
wait_for() {
    for _ in $(seq 300); do
        tmux_ capture-pane -p -t e2e | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the pane never showed '$1'"
}

# "text:..." typed, "key:NAME" a tmux key, "grow:COLUMNSxROWS" the caller's
# window resized (80 columns: a size report carries 50h, the menu's "down").
steps=(
    "grow:80x30"
    "key:Enter"
    "text:Verdant Hilk"
    "grow:100x25"
    "key:Enter"
    "text:VH" "key:Enter"
    "text:2 nodes" "key:Up" "key:Enter" "text:9600" "key:Escape"
    "key:Enter" "key:Enter"
    "text:1" "key:Enter" "text:2" "key:Enter"
    "key:Enter" "key:Enter"
    "text:Mara" "key:Enter" "text:Ode" "key:Enter"
    "text:Anyone" "key:Enter" "text:ANSi" "key:Enter"
    "text:Cafe" "key:Enter" "key:Enter"
    "key:Enter" "key:Enter"
)

for mode in handle stdio; do
    mkdir -p "$tmp/$mode"
    rm -f "$tmp/port" "$tmp/code"
    # UTF-8 on the line: the pane shows the screens' characters as they are.
    python3 "$here/board.py" "$mode" "$tmp/$mode" "$tmp/port" "$tmp/code" "$orderdesk" --charset utf8 &
    board_pid=$!
    for _ in $(seq 100); do [[ -f $tmp/port ]] && break; sleep 0.05; done
    [[ -f $tmp/port ]] || fail "the board never listened"
    LC_ALL=C.UTF-8 tmux_ -u new-session -d -s e2e -x 80 -y 25 "telnet 127.0.0.1 $(cat "$tmp/port"); sleep 60"

    wait_for "Request Artwork"
    # Keys typed during a fade fill the PC's 15-key buffer: the typing waits for its end.
    sleep 2
    for step in "${steps[@]}"; do
        case $step in
        text:*)
            tmux_ send-keys -t e2e -l -- "${step#text:}"
            wait_for "${step#text:}"
            ;;
        key:*)
            tmux_ send-keys -t e2e "${step#key:}"
            # An Escape must stand alone for longer than the door's escape delay.
            [[ $step == key:Escape ]] && sleep 0.4
            ;;
        grow:*)
            size=${step#grow:}
            tmux_ resize-window -t e2e -x "${size%x*}" -y "${size#*x}"
            sleep 0.5
            ;;
        esac
        sleep 0.1
    done
    wait_for "Request Artwork"
    tmux_ send-keys -t e2e Down
    sleep 0.3
    tmux_ send-keys -t e2e Enter
    for _ in $(seq 200); do [[ -f $tmp/code ]] && break; sleep 0.1; done
    [[ -f $tmp/code ]] || fail "the door did not end"
    wait "$board_pid"
    board_pid=
    [[ $(cat "$tmp/code") == 0 ]] || fail "the door ended with $(cat "$tmp/code")"
    cmp "$here/fixtures/VHt.app" "$tmp/$mode/VHt.app" || fail "the request file is not the fixture's"
    [[ $(ls "$tmp/$mode" | sort | tr '\n' ' ') == "DOOR32.SYS VHt.app door.log " ]] ||
        fail "the door left other files: $(ls "$tmp/$mode")"
    wait_for "Connection closed"
    tmux_ kill-server 2>/dev/null
    echo "PASS ($mode)"
done
