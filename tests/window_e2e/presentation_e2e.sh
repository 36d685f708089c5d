#!/usr/bin/env bash
# Which way a program's window draws under Xvfb, whose OpenGL is a software
# one: chosen by itself it must draw into the window's surface, with no
# OpenGL library loaded and no thread beyond its own; with SDL_RENDER_DRIVER
# naming OpenGL it must use it (which also shows the check can tell).
#
# usage: presentation_e2e.sh PROGRAM_BINARY [--data DIR]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"

(($# >= 1)) || { sed -n '7p' "$0" >&2; exit 2; }
program_bin=$(realpath "$1")
name=$(basename "$program_bin")
data_dir=""
[[ ${2:-} == --data ]] && data_dir=$3

tmp=$(mktemp -d)
pid=""
cleanup() {
    stop_process "$pid"
    stop_xvfb
    rm -rf "$tmp"
}
trap cleanup EXIT
start_xvfb "$tmp" || exit 1
[[ -n $data_dir ]] && find "$data_dir" -maxdepth 1 -type f ! -perm -u+x -exec cp {} "$tmp/" \;

failures=0
# look RENDER_DRIVER: starts the program with SDL_RENDER_DRIVER set to it
# (empty: unset) and sets gl (OpenGL libraries mapped) and threads once
# its window shows.
look() {
    (cd "$tmp" && if [[ -n $1 ]]; then export SDL_RENDER_DRIVER=$1; else unset SDL_RENDER_DRIVER; fi &&
        exec "$program_bin" >/dev/null 2>&1) &
    pid=$!
    [[ -n $(wait_for_window "$name") ]] || { echo "FAIL: no window (SDL_RENDER_DRIVER=$1)"; failures=$((failures + 1)); }
    sleep 0.5
    gl=$(grep -cE '/lib(GL|GLX|EGL|LLVM)[^/]*\.so' "/proc/$pid/maps")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    stop_process "$pid"
    pid=""
}

look ""
if ((gl != 0)); then
    echo "FAIL: chosen by itself, the window loaded OpenGL ($gl mappings)"
    failures=$((failures + 1))
fi
own_threads=$threads
echo "by itself: $gl OpenGL mappings, $threads threads"

look opengl
if ((gl == 0)); then
    echo "FAIL: SDL_RENDER_DRIVER=opengl did not load OpenGL"
    failures=$((failures + 1))
fi
echo "SDL_RENDER_DRIVER=opengl: $gl OpenGL mappings, $threads threads"
if ((threads <= own_threads)); then
    echo "FAIL: the software OpenGL's threads were expected beside the program's own ($threads <= $own_threads)"
    failures=$((failures + 1))
fi

((failures == 0)) && echo "PASS" || exit 1
