#!/usr/bin/env bash
# Many ends of a program's window in a row under one Xvfb, with every core
# kept busy: each run's window is destroyed by another X client, or the
# process gets SIGHUP, SIGTERM or SIGQUIT, at a varying moment while the
# picture shows and the tune plays. Every run must end by itself with 255 (a
# closed window's code), never by a signal, an X error's exit 1 or a hang,
# and write nothing to stderr. Prints how many runs ended with which code.
#
# usage: window_end_repeat_e2e.sh PROGRAM_BINARY --data DIR [--hows LIST] [--runs N]
#   --hows: the ends taken in turn, comma-separated (default close,hup).
#   --runs: runs of each end (default: $WINDOW_END_RUNS, else 4).
#   WINDOW_END_LOAD=0 in the environment leaves the cores idle.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"

if (($# < 1)); then
    sed -n '9,12p' "$0" >&2
    exit 2
fi
program_bin=$(realpath "$1")
shift
name=$(basename "$program_bin")
data_dir=""
hows="close,hup"
runs=${WINDOW_END_RUNS:-4}
while (($#)); do
    if (($# < 2)); then
        echo "window_end_repeat_e2e: $1 needs a value" >&2
        exit 2
    fi
    case $1 in
    --data) data_dir=$2 ;;
    --hows) hows=$2 ;;
    --runs) runs=$2 ;;
    *)
        echo "window_end_repeat_e2e: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2
done
IFS=, read -r -a how_list <<<"$hows"
for how in "${how_list[@]}"; do
    case $how in
    close | hup | term | quit) ;;
    *)
        echo "window_end_repeat_e2e: --hows takes close, hup, term and quit" >&2
        exit 2
        ;;
    esac
done

e2e_scratch window_end_repeat_e2e
load_pids=()
clean_up() {
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null; done
    e2e_clean_up
}
trap clean_up EXIT

mkdir -p "$tmp/run"
if [[ -n $data_dir ]]; then
    find "$data_dir" -maxdepth 1 -type f ! -perm -u+x -exec cp {} "$tmp/run/" \;
fi
start_xvfb "$tmp" || exit 1
if [[ ${WINDOW_END_LOAD:-1} != 0 ]]; then
    for _ in $(seq "$(nproc)"); do
        bash -c 'while :; do :; done' &
        load_pids+=($!)
    done
fi

declare -A tally=()
for ((run = 0; run < runs; run++)); do
    for how in "${how_list[@]}"; do
        # A job started with & ignores SIGQUIT (and SIGINT) unless reset.
        (cd "$tmp/run" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null exec env --default-signal=QUIT,INT "$program_bin" --no-hold \
            >"$tmp/out" 2>"$tmp/err") &
        program_pid=$!
        window_id=$(wait_for_window "$name")
        if [[ -z $window_id ]]; then
            echo "FAIL: run $run ($how): no window titled $name appeared" >&2
            failures=$((failures + 1))
            stop_process "$program_pid"
            program_pid=""
            continue
        fi
        # From at once to well into the picture: the end meets the program
        # at different points of its run.
        sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", (r % 1500) / 1000 }')"
        case $how in
        close) xdotool windowclose "$window_id" 2>/dev/null ;;
        hup) kill -HUP "$program_pid" ;;
        term) kill -TERM "$program_pid" ;;
        quit) kill -QUIT "$program_pid" ;;
        esac
        wait_for_exit "$program_pid" 20
        code=$EXIT_CODE
        program_pid=""
        tally["$how $code"]=$((${tally["$how $code"]:-0} + 1))
        left=$(sdl_disk_notes_removed "$tmp/err")
        if [[ $code != 255 || -n $left ]]; then
            echo "FAIL: run $run: $name ended with $code after the $how${left:+, stderr: $left}" >&2
            failures=$((failures + 1))
        fi
    done
done

for key in "${!tally[@]}"; do echo "$key: ${tally[$key]} run(s)"; done | sort
((failures == 0)) || { echo "FAIL: $failures of $((runs * ${#how_list[@]})) runs" >&2; exit 1; }
echo "PASS: $name ended with 255 in all $((runs * ${#how_list[@]})) runs"
