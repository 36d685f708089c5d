#!/usr/bin/env bash
# A program in its window under Xvfb, ended from outside while it runs: its
# window destroyed by another X client, its X connection killed, or a signal.
# It must end by itself with the exit code (255, as a closed window), not by
# a signal or Xlib's exit, and say nothing of it on stderr. Sound goes to
# SDL's disk driver, so that the device is open when the end comes.
#
# usage: window_end_e2e.sh PROGRAM_BINARY --how close|kill|hup|term|quit
#                          [--after MS] [--data DIR] [--code N] [--sound]
#   close: xdotool windowclose (the window destroyed);
#   kill:  xdotool windowkill (the X server drops the client);
#   hup, term, quit: the signal to the process.
#   --sound: the program must have played sound by then.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"

if (($# < 1)); then
    sed -n '8,14p' "$0" >&2
    exit 2
fi
program_bin=$(realpath "$1")
shift
name=$(basename "$program_bin")
how=""
after_ms=1500
data_dir=""
expect_code=255
expect_sound=""
while (($#)); do
    case $1 in
    --sound) expect_sound=1; shift; continue ;;
    esac
    if (($# < 2)); then
        echo "window_end_e2e: $1 needs a value" >&2
        exit 2
    fi
    case $1 in
    --how) how=$2 ;;
    --after) after_ms=$2 ;;
    --data) data_dir=$2 ;;
    --code) expect_code=$2 ;;
    *)
        echo "window_end_e2e: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2
done
case $how in
close | kill | hup | term | quit) ;;
*)
    echo "window_end_e2e: --how close|kill|hup|term|quit" >&2
    exit 2
    ;;
esac

tmp=$(mktemp -d)
program_pid=""
cleanup() {
    stop_process "$program_pid"
    stop_xvfb
    if [[ -n ${KEEP_E2E:-} ]]; then echo "window_end_e2e: files kept in $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$tmp/run"
if [[ -n $data_dir ]]; then
    find "$data_dir" -maxdepth 1 -type f ! -perm -u+x -exec cp {} "$tmp/run/" \;
fi

start_xvfb "$tmp" || exit 1
# Not through timeout(1): the signals must reach the program itself. A job
# started with & ignores SIGQUIT unless it is reset.
(cd "$tmp/run" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sound.raw" exec env --default-signal=QUIT \
    "$program_bin" \
    >"$tmp/out" 2>"$tmp/err") &
program_pid=$!
window_id=$(wait_for_window "$name")
if [[ -z $window_id ]]; then
    echo "FAIL: no window titled $name appeared" >&2
    cat "$tmp/err" >&2
    exit 1
fi
sleep "$(awk -v ms="$after_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
case $how in
close) xdotool windowclose "$window_id" ;;
kill) xdotool windowkill "$window_id" ;;
hup) kill -HUP "$program_pid" ;;
term) kill -TERM "$program_pid" ;;
quit) kill -QUIT "$program_pid" ;;
esac

# The program ends at its next wait; 20 s is far more than that.
wait_for_exit "$program_pid" 20
code=$EXIT_CODE
program_pid=""
if [[ $code == hang ]]; then
    echo "FAIL: $name still runs 20 s after the $how" >&2
    exit 1
fi

failures=0
if [[ $code != "$expect_code" ]]; then
    echo "FAIL: $name ended with $code after the $how, expected $expect_code" >&2
    failures=$((failures + 1))
fi
# SDL's disk driver announces itself; anything else is the end's doing.
if sdl_disk_notes_removed "$tmp/err" >"$tmp/err.left"; then
    echo "FAIL: $name wrote to stderr:" >&2
    cat "$tmp/err.left" >&2
    failures=$((failures + 1))
fi
if [[ -n $expect_sound && ! -s $tmp/sound.raw ]]; then
    echo "FAIL: $name played no sound before the $how" >&2
    failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "PASS: $name ended with $code after the $how"
