#!/usr/bin/env bash
# Runs every benchmark and prints its figures: bench/run.sh [BUILD_DIR]
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
for b in platform_bench loader_bench music_bench orderdesk_fade_bench sixel_bench video_bench window_frame_bench; do
  if [ -x "$build/bench/$b" ]; then echo "== $b"; "$build/bench/$b"; fi
done
for s in "$here"/*.sh; do
  [ "$(basename "$s")" = run.sh ] && continue
  echo "== $(basename "$s")"; bash "$s" "$build"
done
