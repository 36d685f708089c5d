#!/usr/bin/env bash
# Fuzzes the module player's check and load for a bounded time:
#   tools/fuzz.sh [SECONDS]   (60 by default; FUZZ_DIR sets the work folder)
# Builds tests/fuzz/mod_fuzz.cpp with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, seeds it with the tecnoballz-data modules and a
# minimal module, and exits non-zero when it finds a crash, a leak or a hang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work=${FUZZ_DIR:-$root/build-fuzz}
seeds_dir=/usr/share/games/tecnoballz/musics

mkdir -p "$work/corpus" "$work/seeds" "$work/crashes"
# shellcheck disable=SC2046
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/platform/minimod/engine" \
  "$root/tests/fuzz/mod_fuzz.cpp" "$root/platform/minimod/engine/mod_format.cpp" \
  "$root/platform/minimod/engine/module_engine_openmpt.cpp" \
  $(pkg-config --cflags --libs libopenmpt) -o "$work/mod_fuzz"

# A minimal complete module: one pattern with one note, one 32-byte sample,
# so that mutations near the header's limits reach the engine quickly.
{
  head -c 20 /dev/zero                                       # title
  head -c 22 /dev/zero; printf '\x00\x10\x00\x40\x00\x00\x00\x01'   # sample 1: 16 words, volume 64
  head -c $((30 * 30)) /dev/zero                             # samples 2-31: empty
  printf '\x01\x7f'; head -c 128 /dev/zero                   # song length 1, order table
  printf 'M.K.'
  printf '\x01\xac\x10\x00'; head -c 1020 /dev/zero          # C-2 with sample 1, then silence
  for _ in 1 2 3 4; do printf '\x00\x20\x40\x60\x7f\x60\x40\x20'; done
} > "$work/seeds/minimal.mod"
[ -d "$seeds_dir" ] && cp "$seeds_dir"/*.mod "$work/seeds/"

cd "$work"
ASAN_OPTIONS=detect_leaks=1 ./mod_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/crashes/" -print_final_stats=1 corpus seeds
