#!/usr/bin/env bash
# The release as installed: `cmake --install --strip` into a scratch prefix
# (its programs stripped, under 5 MB), its desktop entries and AppStream
# metadata valid, its man pages in place, and the installed bannera started
# from another directory finds its tune (no "Mod missing", the sound device
# gets the tune) in a window under Xvfb. With --deb, also the two .debs that
# cpack makes: the release's with the tunes and no FFmpeg library among its
# dependencies, the tools' with pcrun and its capture; both pass lintian.
#   usage: install_check.sh BUILD_DIR [--deb]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../window_e2e/xvfb_session.sh
source "$here/../window_e2e/xvfb_session.sh"

build=$(realpath "$1")
deb=${2:-}
tmp=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cleanup() { stop_xvfb; rm -rf "$tmp"; }
trap cleanup EXIT

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" --strip >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; exit 1; }

for program in bannera bannerb bannerc orderdesk pcrun; do
    [[ -x $prefix/bin/$program ]] || fail "no $program in bin"
    file -b "$prefix/bin/$program" | grep -q ", stripped" || fail "the installed $program is not stripped"
done
module=$(find "$prefix/lib" -name pcrun-video.so)
[[ -n $module ]] || fail "no video capture module in $prefix/lib"
programs_bytes=$(du -cb "$prefix"/bin/* $module | tail -n 1 | cut -f 1)
((programs_bytes < 5 * 1024 * 1024)) || fail "the installed programs take $programs_bytes bytes"
for page in man1/pcrun.1.gz man6/bannera.6.gz man6/bannerb.6.gz man6/bannerc.6.gz man6/orderdesk.6.gz; do
    gzip -t "$prefix/share/man/$page" 2>/dev/null || fail "no man page $page"
done
[[ -s $prefix/share/doc/thornvex-release/copyright ]] || fail "no copyright file"
for tune in KV-1.MOD KV-3.MOD; do
    cmp -s "$prefix/share/thornvex-release/$tune" "$build/release/$tune" || fail "the installed $tune differs"
done
for program in bannera bannerb bannerc orderdesk; do
    id=org.thornvex.$program
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "$id.desktop does not validate"
    appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
        { cat "$tmp/as.log" >&2; fail "$id.metainfo.xml does not validate"; }
    [[ -s $prefix/share/icons/hicolor/128x128/apps/$id.png ]] || fail "no icon for $program"
done

# The window's own options, from anywhere.
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere" || exit 1
"$prefix/bin/bannera" --version | grep -q "^bannera (Thornvex release) " || fail "bannera --version"
"$prefix/bin/orderdesk" --help | grep -q "^usage: orderdesk \[OPTION\]" || fail "orderdesk --help"
"$prefix/bin/bannera" --no-such 2>"$tmp/refused.txt"
[[ $? == 125 ]] || fail "a refused option does not end with 125"
grep -q "^bannera: unknown option --no-such$" "$tmp/refused.txt" || fail "no clear line for a refused option"

# The installed loader, started elsewhere, plays its tune: the picture waits
# for its key while the sound device is fed.
start_xvfb "$tmp" || exit 1
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/audio.raw timeout -k 5 60 "$prefix/bin/bannera" --no-hold \
    >"$tmp/out.txt" 2>"$tmp/err.txt" &
pid=$!
window=$(wait_for_window bannera)
[[ -n $window ]] || fail "the installed bannera opened no window"
sleep 2
xdotool key Return
wait "$pid"
code=$?
[[ $code == 0 ]] || fail "the installed bannera ended with $code: $(cat "$tmp/err.txt")"
grep -q "Mod missing" "$tmp/out.txt" && fail "the installed bannera did not find its tune"
grep -q "^Thornvex Incorporated (C) 1994" "$tmp/out.txt" || fail "no credits from the installed bannera"
levels=$(od -An -v -tu1 "$tmp/audio.raw" 2>/dev/null | tr -s ' ' '\n' | sort -u | wc -l)
((levels > 32)) || fail "the sound device got silence ($levels levels)"

if [[ $deb == --deb ]]; then
    (cd "$build" && cpack -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
    release=$(ls "$tmp"/package/thornvex-release_*.deb 2>/dev/null)
    tools=$(ls "$tmp"/package/thornvex-release-tools_*.deb 2>/dev/null)
    [[ -n $release ]] || fail "no thornvex-release package"
    [[ -n $tools ]] || fail "no thornvex-release-tools package"
    if [[ -n $release && -n $tools ]]; then
        dpkg-deb -c "$release" >"$tmp/release.txt"
        dpkg-deb -c "$tools" >"$tmp/tools.txt"
        grep -q "./usr/share/thornvex-release/KV-1.MOD" "$tmp/release.txt" || fail "the release package lacks the tunes"
        grep -q "./usr/bin/pcrun$" "$tmp/release.txt" && fail "the release package holds pcrun"
        grep -q "./usr/bin/pcrun$" "$tmp/tools.txt" || fail "the tools package lacks pcrun"
        grep -q "/thornvex-release/pcrun-video.so$" "$tmp/tools.txt" || fail "the tools package lacks the capture module"
        dpkg-deb -f "$release" Depends | grep -q "libsdl2-2.0-0" || fail "the release does not depend on SDL2"
        dpkg-deb -f "$release" Depends | grep -q "libav\|libsw" && fail "the release depends on FFmpeg's libraries"
        dpkg-deb -f "$tools" Depends | grep -q "libavcodec" || fail "the tools do not depend on FFmpeg's libraries"
        for package in "$release" "$tools"; do
            TMPDIR=$tmp lintian --fail-on error,warning "$package" 2>&1 | grep -v "root privileges" >"$tmp/lintian.log"
            [[ ${PIPESTATUS[0]} == 0 ]] || { cat "$tmp/lintian.log" >&2; fail "lintian reports errors or warnings"; }
        done
    fi
fi

((failures == 0)) || exit 1
echo "PASS: the installed release (tune found from $tmp/elsewhere, $levels sound levels)"
