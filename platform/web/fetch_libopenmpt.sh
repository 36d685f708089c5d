#!/usr/bin/env bash
# Fetches and unpacks the Debian source package of the libopenmpt that this
# system has installed (the same version, from the same archive), into DIR:
#   platform/web/fetch_libopenmpt.sh DIR
# apt's lists and downloads stay under DIR too: no root, nothing changed on
# the system. The archive's source lists are the binary ones with deb-src.
set -euo pipefail
dir=$(realpath -m "$1")
version=$(dpkg-query -W -f='${Version}' libopenmpt-dev)
upstream=${version%-*}
tree=$dir/libopenmpt-$upstream
if [ -f "$tree/.unpacked" ]; then
  echo "$tree"
  exit 0
fi
mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources"
# deb822 files (Types: deb) and one-line lists (deb URI SUITE ...) alike.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed -n '/^Types:/s/\bdeb\b/deb-src/;p' "$f" > "$dir/apt/sources/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" > "$dir/apt/sources/$(basename "$f")"
done
apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$dir/apt/sources"
     -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache" -o Debug::NoLocking=1
     -o APT::Sandbox::User="$(id -un)")
apt-get "${apt[@]}" -qq update >&2
rm -rf "$tree"
(cd "$dir" && apt-get "${apt[@]}" -qq source "libopenmpt=$version" >&2)
touch "$tree/.unpacked"
echo "$tree"
