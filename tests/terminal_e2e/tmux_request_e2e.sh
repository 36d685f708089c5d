#!/usr/bin/env bash
# orderdesk --terminal in tmux against the same keys on the headless runner:
# a whole request typed with send-keys (text, Backspace, Escape, an arrow, a
# character beyond ASCII), then quit. The menu and a form page captured from
# the pane must show pcrun's snapshots of the same moments, the request files
# must be equal, the exit code 0, and the pane's tty settings as before; the
# last screen stays until a key, and stderr names the request file.
#
# usage: tmux_request_e2e.sh ORDERDESK PCRUN SCREEN_MATCHES
set -uo pipefail

if (($# != 3)); then
    sed -n '8p' "$0" >&2
    exit 2
fi
orderdesk=$(realpath "$1")
pcrun=$(realpath "$2")
matches=$(realpath "$3")

tmp=$(mktemp -d)
socket="orderdesk-e2e-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmux_ kill-server 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    tmux_ capture-pane -p -t e2e >&2 2>/dev/null
    exit 1
}
mkdir -p "$tmp/term" "$tmp/pcrun"

# The keys, once for both runs: "text:..." typed, "key:NAME" one pcrun key
# (with its tmux name after a second colon where it differs), "shot" the form
# page captured.
steps=(
    "key:Enter"
    "text:Verdant Hilk" "key:Backspace:BSpace" "text:l" "key:Enter"
    "text:VH" "key:Enter"
    "text:2 nodes" "key:Up" "key:Enter" "text:9600" "key:Esc:Escape"
    "key:Enter" "key:Enter"
    "text:1" "key:Enter" "text:2" "key:Enter"
    "key:Enter" "key:Enter"
    "text:Mara" "key:Enter" "text:Ode" "key:Enter"
    "text:Anyone" "key:Enter" "text:ANSi"
    "shot"
    "key:Enter"
    "text:Caf" "key:AltCode:130:é" "key:Enter" "key:Enter"
    "key:Enter" "key:Enter"
)

# pcrun: the menu is up and still at 7000 ms; one step every 50 ms after it.
pcrun_args=(--dir "$tmp/pcrun" --snapshot "7000:$tmp/menu.png")
at=7100
for step in "${steps[@]}"; do
    case $step in
    text:*) pcrun_args+=(--type "$at:${step#text:}") ;;
    key:*)
        name=${step#key:}
        [[ $name == AltCode:* ]] && name=${name%:*} || name=${name%%:*}
        pcrun_args+=(--key "$at:$name")
        ;;
    shot) pcrun_args+=(--snapshot "$at:$tmp/form.png") ;;
    esac
    at=$((at + 50))
done
pcrun_args+=(--key "$at:Down" --key "$((at + 50)):Enter")
"$pcrun" orderdesk "${pcrun_args[@]}" >/dev/null || fail "pcrun ended with $?"

capture() { tmux_ capture-pane -p -N -t e2e >"$1"; }
# Waits until the pane shows TEXT (at most 40 s).
wait_for() {
    for _ in $(seq 400); do
        tmux_ capture-pane -p -t e2e | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the pane never showed '$1'"
}

cat >"$tmp/run.sh" <<RUN
cd "$tmp/term"
stty -g >"$tmp/stty.before"
"$orderdesk" --terminal 2>"$tmp/stderr"
echo \$? >"$tmp/code"
stty -g >"$tmp/stty.after"
echo FINISHED
sleep 60
RUN
LC_ALL=C.UTF-8 tmux_ -u new-session -d -s e2e -x 80 -y 25 "bash $tmp/run.sh"

wait_for "Request Artwork"
# The text is shown from the fade in's start; keys typed during a fade fill
# the PC's 15-key buffer, so the typing waits for its end.
sleep 2
capture "$tmp/menu.txt"
for step in "${steps[@]}"; do
    case $step in
    text:*)
        tmux_ send-keys -t e2e -l -- "${step#text:}"
        wait_for "${step#text:}"
        ;;
    key:*)
        name=${step#key:}
        [[ $name == *:* ]] && name=${name##*:}
        if [[ $name == é ]]; then tmux_ send-keys -t e2e -l -- "$name"; else tmux_ send-keys -t e2e "$name"; fi
        # An Escape must stand alone for longer than the terminal's escape delay.
        [[ $name == Escape ]] && sleep 0.4
        ;;
    shot)
        wait_for "ANSi··"
        capture "$tmp/form.txt"
        ;;
    esac
    sleep 0.05
done
wait_for "Request Artwork"
tmux_ send-keys -t e2e Down
sleep 0.3
tmux_ send-keys -t e2e Enter
# The ended program's screen stays until a key: one now and then until it ends.
for _ in $(seq 40); do
    tmux_ capture-pane -p -t e2e | grep -qF FINISHED && break
    sleep 0.5
    tmux_ send-keys -t e2e Space
done
wait_for FINISHED

"$matches" "$tmp/menu.png" "$tmp/menu.txt" || fail "the menu in the terminal is not pcrun's"
"$matches" "$tmp/form.png" "$tmp/form.txt" || fail "the form page in the terminal is not pcrun's"
[[ $(cat "$tmp/code") == 0 ]] || fail "orderdesk --terminal ended with $(cat "$tmp/code")"
cmp "$tmp/stty.before" "$tmp/stty.after" || fail "the tty's settings were not given back"
[[ -f $tmp/pcrun/VHt.app ]] || fail "pcrun wrote no VHt.app"
cmp "$tmp/pcrun/VHt.app" "$tmp/term/VHt.app" || fail "the request files differ"
[[ $(ls "$tmp/term") == VHt.app ]] || fail "the terminal run left other files: $(ls "$tmp/term")"
[[ $(cat "$tmp/stderr") == "orderdesk: wrote $(realpath "$tmp/term")/VHt.app" ]] ||
    fail "orderdesk did not say where the request went: $(cat "$tmp/stderr")"
echo "PASS"
