#!/usr/bin/env bash
# A program in its real window under Xvfb against the same run on the
# headless runner. Keys go to the window through xdotool at the given times
# after it appears, and the same keys to pcrun at the same virtual times. At
# each shot the window is grabbed and compared with pcrun's snapshot at that
# time, scaled as the window scales it. Standard output, exit code and the
# files the program leaves must be the same for both runs. When the program
# has ended, its window must hold its last screen (the headless exit
# snapshot) under a title that says so, until a key closes it.
#
# usage: run_e2e.sh PROGRAM_BINARY PCRUN_BINARY [--program NAME] [--data DIR]
#                   [--key MS:KEY]... [--shot MS]... [--code N] [--timeout S] [--says LINE]
#                   [--held-title TITLE]
#   KEY: a pcrun key name (Enter Esc Up F1 a Ctrl+A Alt+X CtrlBreak ...).
#   --data: the files of DIR are copied into both runs' working directories.
#   --code: the exit code both runs must end with.
#   --says LINE: a line the window program must print on stderr; {dir} stands
#   for its working directory.
#   --held-title TITLE: the title of the window that holds the last screen
#   ({dir} as in --says; default "NAME - ended, press a key to close").
# Shots should fall where the screen stands still (a key wait, a long delay):
# the window's clock starts as its window opens, a moment before the script
# sees it. A shot that does not match at once is grabbed again for a while.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
# shellcheck source=screen_compare.sh
source "$here/screen_compare.sh"

if (($# < 2)); then
    sed -n '9,19p' "$0" >&2
    exit 2
fi
program_bin=$(realpath "$1")
pcrun_bin=$(realpath "$2")
shift 2
name=$(basename "$program_bin")
data_dir=""
expect_code=""
timeout_s=60
steps=()
says=()
held_title=""
while (($#)); do
    if (($# < 2)); then
        echo "run_e2e: $1 needs a value" >&2
        exit 2
    fi
    case $1 in
    --program) name=$2 ;;
    --data) data_dir=$2 ;;
    --key) steps+=("${2%%:*} key ${2#*:}") ;;
    --shot) steps+=("$2 shot") ;;
    --code) expect_code=$2 ;;
    --timeout) timeout_s=$2 ;;
    --says) says+=("$2") ;;
    --held-title) held_title=$2 ;;
    *)
        echo "run_e2e: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2
done
mapfile -t steps < <(printf '%s\n' "${steps[@]}" | sort -s -n -k1,1)

tmp=$(mktemp -d)
window_pid=""
cleanup() {
    stop_process "$window_pid"
    stop_xvfb
    if [[ -n ${KEEP_E2E:-} ]]; then echo "run_e2e: files kept in $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The X keysym (with xdotool's modifier prefixes) for a pcrun key name.
x_key() {
    local key=$1 mods=""
    case $key in
    CtrlBreak) echo "ctrl+Pause"; return ;;
    CtrlEnter) echo "ctrl+Return"; return ;;
    CtrlBackspace) echo "ctrl+BackSpace"; return ;;
    esac
    while :; do
        case $key in
        Ctrl+?*) mods+="ctrl+" key=${key#Ctrl+} ;;
        Alt+?*) mods+="alt+" key=${key#Alt+} ;;
        Shift+?*) mods+="shift+" key=${key#Shift+} ;;
        *) break ;;
        esac
    done
    # Behind a modifier a letter names its key, not a capital.
    [[ -n $mods && $key == [A-Z] ]] && key=${key,,}
    case $key in
    Enter) key=Return ;;
    Esc) key=Escape ;;
    Backspace) key=BackSpace ;;
    Space | " ") key=space ;;
    Ins) key=Insert ;;
    Del) key=Delete ;;
    PgUp) key=Prior ;;
    PgDn) key=Next ;;
    KPEnter) key=KP_Enter ;;
    Up | Down | Left | Right | Home | End | Tab | Pause | F[1-9] | F1[0-2] | [a-zA-Z0-9]) ;;
    .) key=period ;;
    ,) key=comma ;;
    -) key=minus ;;
    =) key=equal ;;
    /) key=slash ;;
    ";") key=semicolon ;;
    "'") key=apostrophe ;;
    "[") key=bracketleft ;;
    "]") key=bracketright ;;
    "\\") key=backslash ;;
    "\`") key=grave ;;
    *) return 1 ;;
    esac
    echo "$mods$key"
}

# Grabs the window until it shows the reference (it may lag a little).
check_shot() {
    local index=$1 ref=$tmp/ref$1.png score=""
    [[ -s $ref ]] || { fail "shot $index: pcrun made no snapshot"; return; }
    for _ in $(seq 10); do
        if import -window "$window_id" "png:$tmp/shot$index.png" 2>>"$tmp/import.log" &&
            fit_pair "$ref" "$tmp/shot$index.png" "$tmp/ref$index-fit.png" "$tmp/shot$index-fit.png"; then
            score=$(rmse "$tmp/ref$index-fit.png" "$tmp/shot$index-fit.png")
            above "$score" "$threshold" || break
        fi
        sleep 0.15
    done
    if [[ -z $score ]] || above "$score" "$threshold"; then
        fail "shot $index: the window differs from the headless screen (RMSE ${score:-none} > $threshold)"
        return
    fi
    # The comparison must be able to tell: a mirrored reference must not pass.
    convert "$tmp/ref$index-fit.png" -flop "$tmp/ref$index-flop.png"
    if above "$(rmse "$tmp/ref$index-fit.png" "$tmp/ref$index-flop.png")" "$threshold" &&
        ! above "$(rmse "$tmp/shot$index-fit.png" "$tmp/ref$index-flop.png")" "$threshold"; then
        fail "shot $index: a mirrored picture passes as well"
        return
    fi
    echo "shot $index: matches (RMSE $score)"
}

sleep_until_ms() {
    local now
    now=$(date +%s%N)
    local left=$((start_ns + $1 * 1000000 - now))
    ((left > 0)) && sleep "$(awk -v ns="$left" 'BEGIN { printf "%.3f", ns / 1e9 }')"
}

mkdir -p "$tmp/window" "$tmp/headless"
if [[ -n $data_dir ]]; then
    find "$data_dir" -maxdepth 1 -type f ! -perm -u+x -exec cp {} "$tmp/window/" \; -exec cp {} "$tmp/headless/" \;
fi

# The headless run first: it makes the reference snapshots.
pcrun_args=()
shots=0
for step in "${steps[@]}"; do
    read -r ms kind key <<<"$step"
    if [[ $kind == key ]]; then
        x_key "$key" >/dev/null || { echo "run_e2e: no X key for $key" >&2; exit 2; }
        pcrun_args+=(--key "$ms:$key")
    else
        shots=$((shots + 1))
        pcrun_args+=(--snapshot "$ms:$tmp/ref$shots.png")
    fi
done
pcrun_args+=(--snapshot "exit:$tmp/refexit.png")
(cd "$tmp/headless" && timeout -k 5 "$timeout_s" "$pcrun_bin" "$name" --dir "$tmp/headless" "${pcrun_args[@]}" \
    >"$tmp/headless.out" 2>"$tmp/headless.err")
headless_code=$?

start_xvfb "$tmp" || exit 1
(cd "$tmp/window" && exec timeout -k 5 "$timeout_s" "$program_bin" >"$tmp/window.out" 2>"$tmp/window.err") &
window_pid=$!
window_id=$(wait_for_window "$name")
start_ns=$(date +%s%N)
if [[ -z $window_id ]]; then
    fail "no window titled $name appeared"
    cat "$tmp/window.err" >&2
    exit 1
fi
timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null

shots=0
for step in "${steps[@]}"; do
    read -r ms kind key <<<"$step"
    sleep_until_ms "$ms"
    if [[ $kind == key ]]; then
        xdotool key --delay 40 "$(x_key "$key")"
    else
        shots=$((shots + 1))
        check_shot "$shots"
    fi
done

# The ended program's screen stays until a key.
held_title=${held_title:-$name - ended, press a key to close}
held_title=${held_title//\{dir\}/$tmp/window}
# xdotool matches a regular expression: the title's own characters are escaped.
held_pattern=$(printf '%s' "$held_title" | sed 's/[][\\.^$*+?(){}|]/\\&/g')
if held_id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$held_pattern\$" 2>/dev/null |
    head -n 1) && [[ -n $held_id ]]; then
    [[ $(xdotool getwindowname "$held_id") == "$held_title" ]] || fail "the held window's title is not: $held_title"
    check_shot exit
    kill -0 "$window_pid" 2>/dev/null || fail "the window closed before a key"
    xdotool key space
else
    fail "the ended program's window did not hold its last screen under the title: $held_title"
fi

wait "$window_pid"
window_code=$?
window_pid=""

[[ $window_code == 124 || $window_code == 137 ]] && fail "the window program still ran after ${timeout_s}s"
[[ $window_code == "$headless_code" ]] || fail "exit code $window_code in the window, $headless_code headless"
if [[ -n $expect_code && $window_code != "$expect_code" ]]; then fail "exit code $window_code, expected $expect_code"; fi
if ! cmp -s "$tmp/window.out" "$tmp/headless.out"; then
    fail "standard output differs (window, headless):"
    diff "$tmp/window.out" "$tmp/headless.out" >&2
fi
if ! diff -r "$tmp/window" "$tmp/headless" >"$tmp/files.diff" 2>&1; then
    fail "the files left behind differ:"
    cat "$tmp/files.diff" >&2
fi
for line in "${says[@]}"; do
    line=${line//\{dir\}/$tmp/window}
    grep -qxF -- "$line" "$tmp/window.err" || fail "the window program did not say: $line"
done
if ((failures > 0)); then
    echo "--- window stderr" >&2
    cat "$tmp/window.err" >&2
    exit 1
fi
echo "PASS: $name in a window: $shots shot(s), exit code $window_code, $(wc -l <"$tmp/window.out") line(s) of output"
