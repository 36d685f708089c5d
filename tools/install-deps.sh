#!/usr/bin/env bash
# Installs the Debian 12 packages one kind of work needs, when some are
# missing: through apt-get as root, or through sudo.
#   tools/install-deps.sh run     build the four programs and run them in a window
#   tools/install-deps.sh test    and build and run every test (the default)
#   tools/install-deps.sh ci      and the fuzzer and the benchmarks (CI)
# Every package is named here: nothing comes in as a recommendation.
set -euo pipefail

what=${1:-test}

run=(
  make cmake g++ pkg-config
  libsdl2-dev libopenmpt-dev libpng-dev libfreetype-dev fonts-pc
)
# The window's end-to-end tests run the programs under Xvfb and compare
# screenshots; the music tests read real four-channel modules; the terminal's
# end-to-end test types into orderdesk in tmux.
test=(
  googletest libgtest-dev
  xvfb xauth xfonts-base libgl1-mesa-dri xdotool imagemagick x11-utils
  tecnoballz-data tmux
)
# The fuzzer is clang's libFuzzer, whose runtime is a package of its own.
ci=(clang libclang-rt-14-dev)

case $what in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  ci) packages=("${run[@]}" "${test[@]}" "${ci[@]}") ;;
  *) echo "usage: tools/install-deps.sh [run|test|ci]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "Missing packages (${missing[*]}) and no root or sudo to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
