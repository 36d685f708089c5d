#!/usr/bin/env bash
# What a pcrun run costs as scripts call it: wall time (median, min and max
# of RUNS runs, each timed from bash around the bare command) and peak RSS
# (GNU time's maximum resident set, one run more) of
#   --version             start-up alone;
#   a whole bannerc run   picture, key at 500 ms, text screen, credits, on
#                         the virtual clock;
#   the same with --video a GIF capture, which alone loads the capture module
#                         and FFmpeg's libraries.
#   bench/pcrun_start.sh [BUILD_DIR] [RUNS]      (RUNS: 20 unless given)
set -uo pipefail
build=$(realpath "${1:-build}")
runs=${2:-20}
pcrun=$build/pcrun
if [[ ! -x $pcrun || ! -x /usr/bin/time ]]; then
    echo "pcrun_start: skipped (needs $pcrun and GNU time, package time)"
    exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# measure NAME COMMAND...: one line of figures.
measure() {
    local name=$1
    shift
    local times=() start end
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 1000 }')")
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -g)
    local median min max
    median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
    min=$(head -n 1 <<<"$sorted")
    max=$(tail -n 1 <<<"$sorted")
    /usr/bin/time -f %M -o "$tmp/rss" "$@" >/dev/null 2>&1
    local rss
    rss=$(awk '{ printf "%.1f", $1 / 1024 }' "$tmp/rss")
    printf '%-30s wall %7s ms median (min %s, max %s)   peak RSS %6s MB\n' "$name" "$median" "$min" "$max" "$rss"
}

echo "pcrun, $runs runs each:"
measure "--version" "$pcrun" --version
measure "bannerc, a whole run" "$pcrun" bannerc --key 500:Enter
measure "bannerc, a whole run, --video" "$pcrun" bannerc --key 500:Enter --video "$tmp/run.gif"
