#!/usr/bin/env bash
# Re-makes the README's short animated captures with the headless runner's
# --video: docs/screenshots/make-animations.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
pcrun=${1:-build}/pcrun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/loader/assets/bannera/KV-1.MOD" "$repo/loader/assets/bannerb/KV-3.MOD" "$work/"
# A loader run whole: the picture fades in, a key after a second, the text screen, the credits.
for e in bannera bannerb bannerc; do
  "$pcrun" $e --dir "$work" --key 1000:Enter --video "$here/$e.gif" >/dev/null
done
# The request form: the intro, the menu, the first page typed in, the field editor's cursor.
"$pcrun" orderdesk --dir "$work" --key 6600:Enter --type 6700:"The Verdant Abyss" --key 6800:Enter \
  --type 6900:TVA --timeout 8000 --video "$here/orderdesk.gif" >/dev/null 2>&1 || [ $? -eq 124 ]
ls -l "$here"/*.gif
