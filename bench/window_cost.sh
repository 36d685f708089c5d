#!/usr/bin/env bash
# What the shipped programs' windows cost under Xvfb (no GPU: its OpenGL is
# Mesa's software one), each figure the median of RUNS runs with min and max:
#   bench/window_cost.sh [BUILD_DIR] [RUNS]      (RUNS: 5 unless given)
# CPU comes from the kernel's per-thread accounting (schedstat, wait4), not
# from clock ticks. Figures:
#   bannerc: CPU while the picture waits for its key, during the picture's
#   fade out and the text screen's fade in, for a whole run with the key at
#   3 s; peak RSS; threads; exec to the window shown.
#   orderdesk: CPU during its retrace-paced fades and while typing a field.
# WINDOW_PRESENTATION=software|accelerated runs the programs with
# SDL_RENDER_DRIVER forcing that path (default: the programs choose).
# Where dosbox and nasm are installed, small DOS probes doing the same work
# are measured beside them (probe figures and ratios ours/DOSBox).
set -uo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
runner=$build/bench/window_run
release=$build/release

if [[ ! -x $runner || ! -x $release/bannerc || ! -x $release/orderdesk ]] || ! command -v Xvfb >/dev/null ||
    ! command -v xdotool >/dev/null; then
    echo "window_cost: skipped (needs $runner, the release programs, Xvfb and xdotool)"
    exit 0
fi
# shellcheck source=../tests/window_e2e/xvfb_session.sh
source "$here/../tests/window_e2e/xvfb_session.sh"

tmp=$(mktemp -d)
cleanup() {
    stop_xvfb
    rm -rf "$tmp"
}
trap cleanup EXIT
start_xvfb "$tmp" || exit 1

case ${WINDOW_PRESENTATION:-} in
software) export SDL_RENDER_DRIVER=software ;;
accelerated) export SDL_RENDER_DRIVER=opengl ;;
"") ;;
*) echo "window_cost: WINDOW_PRESENTATION is software or accelerated" >&2; exit 2 ;;
esac

# run NAME OUT PROGRAM ACTION...: one run of PROGRAM (window title NAME) in
# a fresh directory with the release's data files; window_run's lines to OUT.
run() {
    local name=$1 out=$2 program=$3
    shift 3
    local dir
    dir=$(mktemp -d -p "$tmp")
    find "$release" -maxdepth 1 -type f ! -perm -u+x -exec cp {} "$dir/" \;
    # --no-hold: the window closes as the program ends, which ends the run.
    (cd "$dir" && "$runner" --name "$name" "$@" -- "$program" --no-hold >"$out" 2>/dev/null)
    rm -rf "$dir"
}

# value FILE KEY: a key's value in a run's output.
value() { sed -n "s/^$2=\([^ ]*\).*/\1/p" "$1"; }
# mark_at FILE MS: when mark MS was taken (ms after the window was shown).
mark_at() { sed -n "s/^mark_$2=[^ ]* \(.*\)/\1/p" "$1"; }

# rate FILE FROM TO: cores used between two marks.
rate() {
    awk -v a="$(value "$1" "mark_$2")" -v b="$(value "$1" "mark_$3")" \
        -v ta="$(mark_at "$1" "$2")" -v tb="$(mark_at "$1" "$3")" \
        'BEGIN { if (a == "" || b == "" || tb <= ta) exit 1; printf "%.6f\n", (b - a) / 1e6 / (tb - ta) }'
}

# stats LABEL UNIT SCALE GOAL < VALUES: median [min..max] of the values times SCALE.
stats() {
    sort -g | awk -v label="$1" -v unit="$2" -v scale="$3" -v goal="$4" '
        { v[NR] = $1 * scale }
        END {
            if (NR == 0) { printf "%-50s %s\n", label, "no figure"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%-50s %10.4f %-8s [%.4f .. %.4f] %s\n", label, m, unit, v[1], v[NR], goal
        }'
}

echo "window cost under Xvfb, $runs runs each: median [min .. max]${SDL_RENDER_DRIVER:+ (SDL_RENDER_DRIVER=$SDL_RENDER_DRIVER)}"

# bannerc: the picture fades in and waits; Enter at 3 s fades it out, the
# text screen fades in, stays 1.5 s, fades out, and the program ends.
for i in $(seq "$runs"); do
    run bannerc "$tmp/bannerc.$i" "$release/bannerc" --at 1000:mark --at 2900:mark --at 3000:mark \
        --at 3000:key:Return --at 3400:mark --at 3500:mark --at 3850:mark
done
files=("$tmp"/bannerc.*)
for f in "${files[@]}"; do rate "$f" 1000 2900; done | stats "bannerc: picture waiting for a key" "CPU-s/10s" 10 ""
for f in "${files[@]}"; do rate "$f" 3000 3400; done | stats "bannerc: the picture's fade out (8 ms steps)" "cores" 1 "(goal < 0.1)"
for f in "${files[@]}"; do rate "$f" 3500 3850; done | stats "bannerc: the text screen's fade in" "cores" 1 "(goal < 0.1)"
for f in "${files[@]}"; do value "$f" cpu_s; done | stats "bannerc: a whole run, key at 3 s" "CPU-s" 1 "(goal <= 0.5)"
for f in "${files[@]}"; do value "$f" peak_rss_kb; done | stats "bannerc: peak RSS" "MB" 0.001024 "(goal < 40)"
for f in "${files[@]}"; do value "$f" max_threads; done | stats "bannerc: threads" "" 1 ""
for f in "${files[@]}"; do value "$f" shown_ms; done | stats "bannerc: exec to the window shown" "ms" 1 ""

# orderdesk: fades in and out (one palette write a retrace), the menu at
# about 6 s; Enter opens the form, whose first field is typed into at ten
# keys a second (its cursor blinking), then the run is ended from outside.
letters=({a..z})
for i in $(seq "$runs"); do
    keys=()
    for k in $(seq 0 29); do keys+=(--at "$((8000 + k * 100)):key:${letters[k % 26]}"); done
    run orderdesk "$tmp/orderdesk.$i" "$release/orderdesk" --at 1000:mark --at 1800:mark --at 4900:mark \
        --at 5600:mark --at 7000:key:Return --at 8000:mark "${keys[@]}" --at 11000:mark --at 11500:stop
done
files=("$tmp"/orderdesk.*)
for f in "${files[@]}"; do rate "$f" 1000 1800; done | stats "orderdesk: the intro's fade in (retrace paced)" "cores" 1 "(goal < 0.1)"
for f in "${files[@]}"; do rate "$f" 4900 5600; done | stats "orderdesk: the menu's fade in" "cores" 1 "(goal < 0.1)"
for f in "${files[@]}"; do rate "$f" 8000 11000; done | stats "orderdesk: typing, ten keys a second" "cores" 1 ""
for f in "${files[@]}"; do value "$f" peak_rss_kb; done | stats "orderdesk: peak RSS" "MB" 0.001024 "(goal < 40)"

source "$here/dos_probes/dosbox_figures.sh"
dosbox_figures
