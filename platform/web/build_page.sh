#!/usr/bin/env bash
# Builds the web page into WEB_BUILD/page (`make web`):
#   platform/web/build_page.sh NATIVE_BUILD WEB_BUILD [JOBS]
# The native build gives the build's own tools (font and asset converters,
# and pcrun for the picker's snapshots);
# libopenmpt's Debian source is fetched into WEB_BUILD; then the programs are
# compiled with emscripten.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(realpath -m "$1")
web=$(realpath -m "$2")
jobs=${3:-$(nproc)}
# Debian's emcc finds its acorn through Node's global path.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DBUILD_TESTING=OFF ${CMAKE_FLAGS:-}
fi
cmake --build "$native" -j "$jobs" --target fontgen assetc pcrun

source_tree=$(bash platform/web/fetch_libopenmpt.sh "$web/libopenmpt-source")
emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=MinSizeRel ${CMAKE_FLAGS:-} \
  -DHOST_TOOLS_DIR="$native" -DLIBOPENMPT_SOURCE_DIR="$source_tree" >/dev/null
cmake --build "$web" -j "$jobs"
echo "The page: $web/page/index.html (serve the folder with any static file server)"
echo "The page as one file, to open from the disk: $web/page/thornvex-release.html"
