#!/usr/bin/env bash
# Re-makes the README's pictures with the headless runner (`make docs`, or
# docs/make.sh [BUILD_DIR]): a snapshot of each program's screens, a short
# animation of each run, and SHA256SUMS, the record of what this made that the
# tests hold the committed files to. Run it after changing the art.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
shots=$here/screenshots
pcrun=$(cd "${1:-build}" && pwd)/pcrun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/loader/assets/bannera/KV-1.MOD" "$repo/loader/assets/bannerb/KV-3.MOD" "$work/"

# Snapshots: the unscaled frames.
for e in bannera bannerb bannerc; do
  "$pcrun" $e --dir "$work" --key 2500:Enter --snapshot 2000:"$shots/$e-picture.png" \
    --snapshot 4000:"$shots/$e-textscreen.png" --snapshot exit:"$shots/$e-credits.png" >/dev/null
done
# The request form: intro, menu, the first form page with its fields typed, the exit screen.
"$pcrun" orderdesk --dir "$work" --snapshot 3000:"$shots/orderdesk-intro.png" --snapshot 6500:"$shots/orderdesk-menu.png" \
  --key 6600:Enter --type 6700:"The Verdant Abyss" --key 6800:Enter --type 6900:TVA \
  --snapshot 7400:"$shots/orderdesk-form.png" --timeout 7500 >/dev/null 2>&1 || [ $? -eq 124 ]
"$pcrun" orderdesk --dir "$work" --key 6600:Down --key 6700:Enter --snapshot 9200:"$shots/orderdesk-exit.png" >/dev/null

# Animations: each run captured losslessly, then made a GIF at 8 frames a
# second with one palette (which keeps the fades' steps) and the last screen
# held 2.5 s, so that a loop ends on the credits before it starts again.
gif() {
  ffmpeg -v error -y -i "$1" -vf "fps=8,tpad=stop_mode=clone:stop_duration=2.5,split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=none:diff_mode=rectangle" \
    -bitexact "$2"
}
# A loader run whole: the picture fades in and stands about 3 s until a key, the text screen, the credits.
for e in bannera bannerb bannerc; do
  "$pcrun" $e --dir "$work" --key 3300:Enter --video "$work/$e.mkv" >/dev/null
  gif "$work/$e.mkv" "$shots/$e.gif"
done
# The request form: the intro, the menu, the first page typed in, the field editor's cursor.
"$pcrun" orderdesk --dir "$work" --key 6600:Enter --type 6700:"The Verdant Abyss" --key 6800:Enter \
  --type 6900:TVA --timeout 8000 --video "$work/orderdesk.mkv" >/dev/null 2>&1 || [ $? -eq 124 ]
gif "$work/orderdesk.mkv" "$shots/orderdesk.gif"

(cd "$shots" && sha256sum -- *.png *.gif > SHA256SUMS)
du -sh "$here"
