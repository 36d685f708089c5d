# shellcheck shell=bash
# Sourced by the window's end-to-end checks: a window's grab against the
# headless runner's snapshot of the same moment (ImageMagick).

# Normalised RMSE after both pictures are reduced to 320x240: linear
# filtering in the renderer and in ImageMagick differ by far less.
threshold=0.02

# The normalised RMSE of two pictures of the same size.
rmse() {
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -E 's/.*\(([0-9.e+-]+)\).*/\1/'
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Brings the headless snapshot REF to the window's picture: whole factors
# with nearest-neighbour sampling to at least the 4:3 area, then linear
# filtering down to it; the grab SHOT is cut to that area. Both are then
# reduced to 320x240 for the comparison.
fit_pair() {
    local ref=$1 shot=$2 out_ref=$3 out_shot=$4 W H w h ow oh
    read -r W H < <(identify -format '%w %h\n' "$shot")
    read -r w h < <(identify -format '%w %h\n' "$ref")
    if ((W * 3 <= H * 4)); then ow=$W oh=$(((W * 3 + 2) / 4)); else oh=$H ow=$(((H * 4 + 1) / 3)); fi
    local sx=$(((ow + w - 1) / w)) sy=$(((oh + h - 1) / h))
    convert "$ref" -sample "$((w * sx))x$((h * sy))!" -filter triangle -resize "${ow}x${oh}!" \
        -filter box -resize '320x240!' "$out_ref"
    convert "$shot" -crop "${ow}x${oh}+$(((W - ow) / 2))+$(((H - oh) / 2))" +repage \
        -filter box -resize '320x240!' "$out_shot"
}

# wait_for_screen WINDOW REF DIR SECONDS: grabs WINDOW until it shows the
# snapshot REF (scratch files in DIR); false when it has not by then.
wait_for_screen() {
    local window=$1 ref=$2 dir=$3 until=$((SECONDS + $4)) score
    while ((SECONDS < until)); do
        if import -window "$window" "png:$dir/wait-shot.png" 2>/dev/null &&
            fit_pair "$ref" "$dir/wait-shot.png" "$dir/wait-ref-fit.png" "$dir/wait-shot-fit.png"; then
            score=$(rmse "$dir/wait-ref-fit.png" "$dir/wait-shot-fit.png")
            above "$score" "$threshold" || return 0
        fi
        sleep 0.2
    done
    return 1
}
