#!/usr/bin/env bash
# Runs every benchmark and prints its figures: bench/run.sh [BUILD_DIR]
# Each has a time limit of its own besides its waits' limits, so the whole
# run ends by itself.
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
limit=900
# bounded NAME COMMAND...: runs a benchmark, stopped after $limit seconds.
bounded() {
  local name=$1
  shift
  timeout --kill-after=10 "$limit" "$@"
  local code=$?
  if [ "$code" = 124 ] || [ "$code" = 137 ]; then echo "$name: stopped after its limit of $limit s"; fi
}
for b in platform_bench loader_bench music_bench orderdesk_fade_bench realclock_load_bench sixel_bench video_bench window_frame_bench; do
  if [ -x "$build/bench/$b" ]; then echo "== $b"; bounded "$b" "$build/bench/$b"; fi
done
for s in "$here"/*.sh; do
  [ "$(basename "$s")" = run.sh ] && continue
  echo "== $(basename "$s")"; bounded "$(basename "$s")" bash "$s" "$build"
done
