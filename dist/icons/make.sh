#!/usr/bin/env bash
# Re-makes the programs' 128x128 icons from the programs' own screens as the
# headless runner shows them (dist/icons/make.sh [BUILD_DIR]): a square of
# each picture's emblem and of the menu's logo, scaled by whole pixels
# (ImageMagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pcrun=$(realpath "${1:-build}/pcrun")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/dir"
# The picture at 2 s, once it has faded in; the menu at 6.5 s.
for e in bannera bannerb bannerc; do
  "$pcrun" $e --dir "$work/dir" --snapshot 2000:"$work/$e.png" --timeout 2100 >/dev/null 2>&1 || true
done
"$pcrun" orderdesk --dir "$work/dir" --snapshot 6500:"$work/orderdesk.png" --timeout 6600 >/dev/null 2>&1 || true
icon() {   # icon NAME SIZE+X+Y FACTOR
  [[ -s $work/$1.png ]] || { echo "make.sh: pcrun made no snapshot of $1" >&2; exit 1; }
  convert "$work/$1.png" -crop "$2" +repage -filter point -resize "$3" -strip "PNG8:$here/org.thornvex.$1.png"
}
icon bannera 64x64+7+92 200%
icon bannerb 64x64+25+40 200%
icon bannerc 64x64+30+38 200%
icon orderdesk 128x128+14+10 100%
