#!/usr/bin/env bash
# The CPU share of one core that bannera takes in its window under Xvfb while
# the picture waits for a key: once with its tune playing behind the picture
# (SDL's disk audio driver pulls the mix at the real rate, into a file), and
# once without the module file, for comparison.
#   bench/music_window_cpu.sh [BUILD_DIR]   (goal: under 3% with the tune)
set -uo pipefail
build=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
program=$build/release/bannera
module=$build/release/KV-1.MOD
seconds=10

if [[ ! -x $program || ! -f $module ]] || ! command -v Xvfb >/dev/null; then
    echo "music_window_cpu: skipped (needs $program, $module and Xvfb)"
    exit 0
fi
# shellcheck source=../tests/window_e2e/xvfb_session.sh
source "$here/../tests/window_e2e/xvfb_session.sh"
# shellcheck source=lib/waits.sh
source "$here/lib/waits.sh"

tmp=$(mktemp -d)
program_pid=""
cleanup() {
    stop_within 5 "$program_pid"
    stop_xvfb
    rm -rf "$tmp"
}
trap cleanup EXIT
start_xvfb "$tmp" || exit 1


# measure DIR LABEL: runs bannera in DIR, lets the fade in pass, then
# measures for $seconds seconds.
measure() {
    local dir=$1 label=$2
    (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/audio.raw" exec "$program" >/dev/null 2>&1) &
    program_pid=$!
    sleep 2
    local before after
    before=$(cpu_ticks "$program_pid") || { echo "music_window_cpu: bannera ended early"; return 1; }
    sleep "$seconds"
    after=$(cpu_ticks "$program_pid") || { echo "music_window_cpu: bannera ended early"; return 1; }
    stop_within 5 "$program_pid"
    program_pid=""
    local share
    share=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.4f", 100 * t / hz / s }')
    printf "%-58s %12s %-10s %s\n" "$label" "$share" "% of core" "${3:-}"
}

mkdir -p "$tmp/with" "$tmp/without"
cp "$module" "$tmp/with/"
measure "$tmp/with" "bannera window, picture with the tune" "(goal < 3)"
audio_bytes=$(stat -c %s "$tmp/audio.raw" 2>/dev/null || echo 0)
printf "%-58s %12s %-10s\n" "  audio the tune sent to the device in that run" "$audio_bytes" "bytes"
rm -f "$tmp/audio.raw"
measure "$tmp/without" "bannera window, picture without a module"
