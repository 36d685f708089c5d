#!/usr/bin/env bash
# Every front end started with standard input, output or error closed, in
# turn. Whatever it opens next (a trace, a video, the tune it tests by
# opening it for writing, the X connection) must not take the closed
# number, so that no console line lands in it:
#   pcrun: the trace is byte for byte that of a run with the descriptor open
#     but failing (bannerc ends with 101 when it cannot write its credits),
#     the exit code too; a video decodes whole, with as many frames;
#   the terminal (bannera --terminal): ends with 255, as documented for an
#     input that ends or an output that fails, and the tune file is unchanged;
#   the window (bannera under Xvfb): shows its picture, ends with 255 on
#     SIGTERM, and the tune file is unchanged.
#
# usage: closed_fds_e2e.sh PCRUN_BINARY BANNERA_BINARY RELEASE_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
# shellcheck source=screen_compare.sh
source "$here/screen_compare.sh"

if (($# != 3)); then
    sed -n '13p' "$0" >&2
    exit 2
fi
pcrun=$(realpath "$1")
bannera=$(realpath "$2")
release=$(realpath "$3")
e2e_scratch closed_fds_e2e

# run_closed FD COMMAND...: COMMAND with descriptor FD closed (the others as
# given); exec_closed the same in place of the shell.
run_closed() {
    local fd=$1
    shift
    case $fd in
    0) "$@" <&- ;;
    1) "$@" >&- ;;
    2) "$@" 2>&- ;;
    esac
}
exec_closed() {
    local fd=$1
    shift
    case $fd in
    0) exec "$@" <&- ;;
    1) exec "$@" >&- ;;
    2) exec "$@" 2>&- ;;
    esac
}

# run_failing FD COMMAND...: COMMAND with descriptor FD open on /dev/null the
# wrong way round (reads of 0, writes of 1 or 2 fail, as on a closed one).
run_failing() {
    local fd=$1
    shift
    case $fd in
    0) "$@" 0>/dev/null ;;
    1) "$@" 1</dev/null ;;
    2) "$@" 2</dev/null ;;
    esac
}

# frames FILE: the video frames in FILE that decode.
frames() {
    ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1" 2>/dev/null
}

# pcrun: each run with a closed descriptor against the same run with that
# descriptor failing but open, where no file can take its number. bannerc
# tests its credit lines: with standard output closed it ends with 101.
for fd in 0 1 2; do
    rm -f "$tmp"/*.jsonl "$tmp"/*.mkv
    run_failing "$fd" "$pcrun" bannerc --trace "$tmp/open.jsonl" --key 1000:Enter </dev/null >/dev/null 2>/dev/null
    open_code=$?
    # run_closed's own redirection comes last: that descriptor is closed.
    run_closed "$fd" "$pcrun" bannerc --trace "$tmp/closed.jsonl" --key 1000:Enter </dev/null >/dev/null 2>/dev/null
    code=$?
    expected=0
    [[ $fd == 1 ]] && expected=101
    [[ $code == "$expected" && $open_code == "$expected" ]] ||
        fail "pcrun with descriptor $fd closed ended with $code ($open_code with it failing), not $expected"
    if [[ ! -s $tmp/closed.jsonl ]] || grep -qv '^{.*}$' "$tmp/closed.jsonl"; then
        fail "pcrun's trace with descriptor $fd closed is not JSON lines alone"
    fi
    cmp -s "$tmp/open.jsonl" "$tmp/closed.jsonl" ||
        fail "pcrun's trace with descriptor $fd closed differs from the one with it open but failing"
    run_failing "$fd" "$pcrun" bannerc --video "$tmp/open.mkv" --key 1000:Enter </dev/null >/dev/null 2>/dev/null
    run_closed "$fd" "$pcrun" bannerc --video "$tmp/closed.mkv" --key 1000:Enter </dev/null >/dev/null 2>/dev/null
    if ! ffmpeg -v error -nostdin -i "$tmp/closed.mkv" -f null - 2>"$tmp/decode.err" || [[ -s $tmp/decode.err ]]; then
        fail "pcrun's video with descriptor $fd closed does not decode: $(head -n 3 "$tmp/decode.err")"
    fi
    open_frames=$(frames "$tmp/open.mkv")
    closed_frames=$(frames "$tmp/closed.mkv")
    [[ -n $open_frames && $closed_frames == "$open_frames" ]] ||
        fail "pcrun's video with descriptor $fd closed has ${closed_frames:-no} frames, not ${open_frames:-none}"
done
echo "pcrun: traces and videos as with each descriptor open but failing"

# The terminal: its input ends after a moment (a pipe closed, or the
# closed descriptor itself read as /dev/null).
mkdir -p "$tmp/terminal"
cp "$release/KV-1.MOD" "$tmp/terminal/"
for fd in 0 1 2; do
    if [[ $fd == 0 ]]; then
        run_closed 0 timeout -k 5 20 "$bannera" --terminal --dir "$tmp/terminal" >"$tmp/terminal.out" 2>&1
    else
        (sleep 1) | run_closed "$fd" timeout -k 5 20 "$bannera" --terminal --dir "$tmp/terminal" >/dev/null 2>/dev/null
    fi
    code=$?
    [[ $code == 255 ]] || fail "the terminal with descriptor $fd closed ended with $code, not 255"
    cmp -s "$release/KV-1.MOD" "$tmp/terminal/KV-1.MOD" ||
        fail "the terminal with descriptor $fd closed changed the tune file"
    cp "$release/KV-1.MOD" "$tmp/terminal/"
done
echo "terminal: ends with 255 at the input's end with each descriptor closed, the tune untouched"

# The window.
mkdir -p "$tmp/window" "$tmp/headless"
cp "$release/KV-1.MOD" "$tmp/window/"
cp "$release/KV-1.MOD" "$tmp/headless/"
"$pcrun" bannera --dir "$tmp/headless" --snapshot 1500:"$tmp/picture.png" --timeout 1600 >/dev/null 2>&1
[[ -s $tmp/picture.png ]] || fail "pcrun made no snapshot of the picture"
start_xvfb "$tmp" || exit 1
for fd in 0 1 2; do
    (cd "$tmp/window" && export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null &&
        exec_closed "$fd" "$bannera" --dir "$tmp/window" </dev/null >/dev/null 2>"$tmp/window.err") &
    program_pid=$!
    window_id=$(wait_for_window bannera)
    if [[ -z $window_id ]]; then
        fail "no window with descriptor $fd closed"
    elif ! wait_for_screen "$window_id" "$tmp/picture.png" "$tmp" 20; then
        fail "the window with descriptor $fd closed does not show the picture"
    fi
    kill -TERM "$program_pid" 2>/dev/null
    wait_for_exit "$program_pid" 10
    program_pid=""
    [[ $EXIT_CODE == 255 ]] ||
        fail "the window with descriptor $fd closed ended with $EXIT_CODE (in 10 s) after SIGTERM, not 255"
    cmp -s "$release/KV-1.MOD" "$tmp/window/KV-1.MOD" || fail "the window with descriptor $fd closed changed the tune file"
    cp "$release/KV-1.MOD" "$tmp/window/"
done
echo "window: shows the picture and ends with 255 on SIGTERM with each descriptor closed"

((failures == 0)) || exit 1
echo "PASS: every front end with each standard descriptor closed"
