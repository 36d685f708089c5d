#!/usr/bin/env bash
# The web page's tests (or, with `bench`, its benchmark) in headless Chromium:
#   tests/web/run.sh NATIVE_BUILD WEB_BUILD [bench]
# playwright-core comes from npm into WEB_BUILD (npm's cache too), at the
# version package-lock.json names; it drives Debian's chromium.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(realpath "$1")
web=$(realpath "$2")
node_dir=$web/page-tests
mkdir -p "$node_dir"
cp "$here/package.json" "$here/package-lock.json" "$node_dir/"
if [ ! -d "$node_dir/node_modules/playwright-core" ] || ! cmp -s "$here/package-lock.json" "$node_dir/.installed-lock"; then
  (cd "$node_dir" && npm ci --no-audit --no-fund --cache "$node_dir/npm-cache" >/dev/null)
  cp "$here/package-lock.json" "$node_dir/.installed-lock"
fi
export NODE_PATH=$node_dir/node_modules PAGE_DIR=$web/page PCRUN=$native/pcrun
# The test files import playwright-core from beside them.
for f in harness.mjs page_test.mjs page_bench.mjs; do cp "$here/$f" "$node_dir/"; done
cd "$node_dir"
if [ "${3:-}" = bench ]; then
  node page_bench.mjs
else
  node --test page_test.mjs
fi
