#!/usr/bin/env bash
# The two .debs as a user meets them on a bare Debian 12: in a minbase
# chroot, the release installs with apt and brings no FFmpeg library, the
# tools bring them; both run from another directory (a capture made there);
# both purge and leave nothing. Both pass lintian --pedantic with no tag but
# overridden ones. Needs root and Debian's mirror (apt resolves the
# libraries), or skips (77).
#   usage: chroot_check.sh BUILD_DIR
# The minbase tarball is made once with mmdebstrap and kept in
# BUILD_DIR/chroot/; THORNVEX_CHROOT_TAR names one made before instead.
set -uo pipefail

build=$(realpath "$1")
skip() { echo "SKIP: $*"; exit 77; }
[[ $(id -u) == 0 ]] || skip "a chroot needs root"
command -v lintian >/dev/null || skip "no lintian (tools/install-deps.sh test)"

base=${THORNVEX_CHROOT_TAR:-$build/chroot/bookworm-minbase.tar}
if [[ ! -f $base || ! -s $base ]]; then
    command -v mmdebstrap >/dev/null || skip "no mmdebstrap to make a bare Debian 12 (tools/install-deps.sh ci)"
    mkdir -p "$(dirname "$base")"
    rm -rf "$base.part"
    mmdebstrap --quiet --variant=minbase --format=tar bookworm "$base.part" >/dev/null 2>&1 ||
        { rm -rf "$base.part"; skip "mmdebstrap cannot reach Debian's mirror"; }
    mv "$base.part" "$base"
fi

tmp=$(mktemp -d)
root=$tmp/root
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
mounted=()
cleanup() {
    for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; exit 1; }
release=$(ls "$tmp"/package/thornvex-release_*.deb 2>/dev/null)
tools=$(ls "$tmp"/package/thornvex-release-tools_*.deb 2>/dev/null)
[[ -n $release && -n $tools ]] || { fail "cpack made no release and tools packages: $(ls "$tmp/package")"; exit 1; }

# lintian: every tag but the overridden ones fails (hardening among them).
for package in "$release" "$tools"; do
    TMPDIR=$tmp lintian --pedantic -I "$package" 2>&1 | grep -v "root privileges" >"$tmp/lintian.log"
    if [[ -s $tmp/lintian.log ]]; then
        cat "$tmp/lintian.log" >&2
        fail "lintian tags on $(basename "$package")"
    fi
done

mkdir -p "$root"
tar -C "$root" -xf "$base" || { fail "cannot unpack $base"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" 2>/dev/null && mounted+=("$root/proc")
cp "$release" "$tools" "$root/tmp/"
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
ffmpeg_libraries() { in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" && $2 ~ /^lib(av|sw)/ {print $2}'; }

in_root apt-get update -q >"$tmp/apt.log" 2>&1 || skip "apt in the chroot cannot reach Debian's mirror"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$release")" >>"$tmp/apt.log" 2>&1 ||
    { tail -20 "$tmp/apt.log" >&2; fail "apt cannot install the release"; }
[[ -z $(ffmpeg_libraries) ]] || fail "the release brought FFmpeg's libraries: $(ffmpeg_libraries | tr '\n' ' ')"
in_root sh -c 'mkdir -p /tmp/elsewhere && cd /tmp/elsewhere && bannera --version && orderdesk --help' >"$tmp/run.log" 2>&1 ||
    { cat "$tmp/run.log" >&2; fail "the installed programs do not start"; }
in_root test -x /usr/bin/pcrun && fail "the release brought pcrun"

in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$tools")" >>"$tmp/apt.log" 2>&1 ||
    { tail -20 "$tmp/apt.log" >&2; fail "apt cannot install the tools"; }
ffmpeg_libraries | grep -q "^libavcodec" || fail "the tools did not bring FFmpeg's libraries"
# From elsewhere, on the installed tune: a capture, and without the tune a word about it.
in_root sh -c 'cd /tmp/elsewhere && pcrun bannera --dir /usr/share/thornvex-release --key 1000:Enter \
    --timeout 2000 --video run.mp4 --snapshot exit:end.png' >"$tmp/pcrun.log" 2>&1
[[ $? == 124 ]] || { cat "$tmp/pcrun.log" >&2; fail "the installed pcrun's capture did not run to its timeout"; }
in_root test -s /tmp/elsewhere/run.mp4 || fail "no video from the installed pcrun"
in_root test -s /tmp/elsewhere/end.png || fail "no snapshot from the installed pcrun"
in_root sh -c 'cd /tmp/elsewhere && pcrun bannera --timeout 300 --video silent.gif' >"$tmp/silent.log" 2>&1
grep -q "no tune KV-1.MOD in \., so the capture is silent" "$tmp/silent.log" ||
    { cat "$tmp/silent.log" >&2; fail "no word about the missing tune"; }

in_root apt-get purge -y -q thornvex-release-tools thornvex-release >>"$tmp/apt.log" 2>&1 || fail "apt cannot purge them"
for path in /usr/bin/bannera /usr/bin/pcrun /usr/share/thornvex-release /usr/lib/x86_64-linux-gnu/thornvex-release \
    /usr/share/doc/thornvex-release /usr/share/doc/thornvex-release-tools /usr/share/man/man1/pcrun.1.gz; do
    in_root test -e "$path" && fail "$path is left after the purge"
done
in_root dpkg-query -W thornvex-release >/dev/null 2>&1 && fail "dpkg still knows thornvex-release"

((failures == 0)) || exit 1
echo "PASS: both packages install, run from elsewhere and purge in a bare Debian 12; lintian --pedantic shows no tag"
