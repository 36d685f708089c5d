# shellcheck shell=bash
# Bounded waits for the benchmark scripts (sourced): no wait of a benchmark
# lasts longer than its limit, whatever the process it waits for does.

# stop_within SECONDS PID: ends PID when it still runs (SIGTERM, then SIGKILL
# after SECONDS) and reaps it.
stop_within() {
    local seconds=$1 pid=$2
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null
    end_within "$seconds" "$pid" || true
}

# running PID: true while PID runs (a child that has ended but is not yet
# reaped, a zombie, has ended).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# end_within SECONDS PID: waits up to SECONDS for PID to end by itself, then
# kills it; reaps it either way. False when it had to be killed.
end_within() {
    local seconds=$1 pid=$2 ended=0
    for _ in $(seq $((seconds * 10))); do
        running "$pid" || { ended=1; break; }
        sleep 0.1
    done
    ((ended)) || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    ((ended))
}
