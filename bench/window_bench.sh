#!/usr/bin/env bash
# The window front end under Xvfb, with the probe program of the window's
# end-to-end checks: the CPU share of one core that a real window takes while
# its picture waits 5 s for a key, and how long the probe's 52-step fade with
# 8 ms delays (52 BIOS DAC block writes and 52 console delays, as the loader
# fades) takes on the real clock, as a ratio to 52 x 8 ms.
#   bench/window_bench.sh [BUILD_DIR]   (goals: under 1% of a core; ratio near 1)
set -uo pipefail
build=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
probe=$build/tests/window_e2e/winprobe
seconds=5

if [[ ! -x $probe ]] || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "window_bench: skipped (needs $probe, Xvfb and xdotool)"
    exit 0
fi
# shellcheck source=../tests/window_e2e/xvfb_session.sh
source "$here/../tests/window_e2e/xvfb_session.sh"
# shellcheck source=lib/waits.sh
source "$here/lib/waits.sh"

tmp=$(mktemp -d)
probe_pid=""
cleanup() {
    stop_within 5 "$probe_pid"
    stop_xvfb
    rm -rf "$tmp"
}
trap cleanup EXIT
start_xvfb "$tmp" || exit 1


# --no-hold: the window closes as the probe ends, instead of holding its last screen for a key.
(cd "$tmp" && exec "$probe" --no-hold >"$tmp/probe.out" 2>"$tmp/probe.err") &
probe_pid=$!
window=$(wait_for_window winprobe)
[[ -n $window ]] || { echo "window_bench: no probe window appeared"; exit 1; }
# The fade in takes about half a second; then the picture waits for a key.
sleep 1.5
before=$(cpu_ticks "$probe_pid") || { echo "window_bench: the probe ended early"; exit 1; }
sleep "$seconds"
after=$(cpu_ticks "$probe_pid") || { echo "window_bench: the probe ended early"; exit 1; }
share=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / hz / s }')
printf "%-58s %12s %-10s %s\n" "window, picture waiting ${seconds} s for a key" "$share" "% of core" "(goal < 1)"

timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
timeout 5 xdotool key --delay 100 Return Return
end_within 5 "$probe_pid" || echo "window_bench: the probe did not end within 5 s of its last key: stopped"
probe_pid=""

fade_us=$(sed -n 's/^winprobe: fade 52 x 8 ms took \([0-9]*\) us$/\1/p' "$tmp/probe.err")
[[ -n $fade_us ]] || { echo "window_bench: the probe did not report its fade"; cat "$tmp/probe.err"; exit 1; }
printf "%-58s %12s %-10s\n" "window, 52-step fade with 8 ms delays" "$(awk -v u="$fade_us" 'BEGIN { printf "%.1f", u / 1000 }')" "ms"
printf "%-58s %12s %-10s %s\n" "  as a ratio to 52 x 8 ms" "$(awk -v u="$fade_us" 'BEGIN { printf "%.3f", u / 416000 }')" "" "(goal: 1 plus compute)"
