#!/usr/bin/env bash
# Installs the Debian 12 packages one kind of work needs, when some are
# missing: through apt-get as root, or through sudo. A user with neither is
# told which packages are missing and the command that installs them.
#   tools/install-deps.sh run     build the four programs and run them in a window
#   tools/install-deps.sh test    and build and run every test (the default)
#   tools/install-deps.sh web     build the web page and test it in Chromium
#   tools/install-deps.sh ci      all of these, and the fuzzer and the benchmarks (CI)
# Every package is named here: nothing comes in as a recommendation.
set -euo pipefail

what=${1:-test}

run=(
  make cmake g++ pkg-config
  libsdl2-dev libopenmpt-dev libpng-dev libfreetype-dev fonts-pc
  libtelnet-dev
)
# pcrun's --video encodes through FFmpeg's libraries (built in when present).
# The window's end-to-end tests run the programs under Xvfb and compare
# screenshots; the music tests read real four-channel modules; the video
# tests read pcrun's videos back with ffprobe and ffmpeg; the terminal's
# end-to-end tests type into orderdesk in tmux, also as a door through
# inetutils' telnet; the install test validates the desktop entries and
# metainfo, checks that the programs are stripped (file) and lints the .debs.
test=(
  googletest libgtest-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  xvfb xauth xfonts-base libgl1-mesa-dri xdotool imagemagick x11-utils x11-xkb-utils xkb-data
  tecnoballz-data ffmpeg tmux inetutils-telnet
  desktop-file-utils appstream lintian dpkg-dev file
)
# The web page: emscripten, libopenmpt's source (apt-get source needs
# dpkg-dev), and Chromium for its tests, which npm's playwright-core drives.
web=(emscripten dpkg-dev chromium)
command -v npm >/dev/null || web+=(npm)
# The fuzzer is clang's libFuzzer, whose runtime is a package of its own; the
# packages' test installs them in a bare Debian 12 that mmdebstrap makes; a
# benchmark reads peak memory from GNU time.
ci=(clang libclang-rt-14-dev mmdebstrap time)
# The web page's tests run the page from the disk in Firefox too where it is
# installed (they skip it elsewhere); CI has it.
ci+=(firefox-esr)

case $what in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  web) packages=("${run[@]}" "${web[@]}") ;;
  ci) packages=("${run[@]}" "${test[@]}" "${web[@]}" "${ci[@]}") ;;
  *) echo "usage: tools/install-deps.sh [run|test|web|ci]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  {
    echo "These Debian packages are missing: ${missing[*]}"
    echo "This user is not root and has no sudo; as root (su -), install them with:"
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  } >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
