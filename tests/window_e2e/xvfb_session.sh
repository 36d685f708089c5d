# shellcheck shell=bash
# Sourced by the window's end-to-end checks and its benchmark.
# start_xvfb DIR: starts Xvfb on a display number it picks itself (one that
# is free), waits until it accepts clients and exports DISPLAY.
# stop_xvfb: ends it; safe to call twice. stop_process PID and cpu_ticks PID
# serve the scripts that run a program in it.

start_xvfb() {
    local dir=$1 number=""
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        number=$(tr -dc 0-9 <"$dir/display" 2>/dev/null)
        if [[ -n $number ]]; then
            export DISPLAY=":$number"
            unset WAYLAND_DISPLAY
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "cannot start Xvfb: $(cat "$dir/xvfb.log" 2>/dev/null)" >&2
    stop_xvfb
    return 1
}

stop_xvfb() {
    if [[ -n ${XVFB_PID:-} ]]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    XVFB_PID=""
}

# wait_for_window NAME: the id of the first visible window titled NAME.
wait_for_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# Ends process $1, when it still runs, and reaps it.
stop_process() {
    if [[ -n $1 ]] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null
        wait "$1" 2>/dev/null
    fi
}

# e2e_scratch NAME: a scratch directory in $tmp and the exit's clean-up: the
# program in $program_pid and Xvfb stopped, the directory removed (kept
# and named when KEEP_E2E is set). fail MESSAGE counts in $failures.
e2e_scratch() {
    E2E_NAME=$1
    tmp=$(mktemp -d)
    program_pid=""
    failures=0
    trap e2e_clean_up EXIT
    trap 'exit 130' INT TERM
}

e2e_clean_up() {
    stop_process "$program_pid"
    stop_xvfb
    if [[ -n ${KEEP_E2E:-} ]]; then echo "$E2E_NAME: files kept in $tmp" >&2; else rm -rf "$tmp"; fi
}

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# wait_for_exit PID SECONDS: waits for process PID (a child of this shell)
# to end by itself and reaps it; sets EXIT_CODE to its exit code, or to
# "hang" (having killed it) when it still runs after SECONDS.
# shellcheck disable=SC2034  # EXIT_CODE is for the caller
wait_for_exit() {
    local pid=$1 tenths=$(($2 * 10))
    for _ in $(seq "$tenths"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        EXIT_CODE=hang
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return
    fi
    wait "$pid"
    EXIT_CODE=$?
}

# sdl_disk_notes_removed FILE: FILE's lines but the two that SDL's disk
# audio driver writes to stderr when it opens.
sdl_disk_notes_removed() {
    grep -v -e '^CRITICAL: You are using the SDL disk i/o audio driver!$' -e '^CRITICAL:  Writing to file ' "$1"
}

# Clock ticks of user and system time that process $1 has used, all threads.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
