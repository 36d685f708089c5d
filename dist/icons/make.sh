#!/usr/bin/env bash
# Re-makes the programs' 128x128 icons from the README's snapshots: a square
# of each program's own screen, scaled by whole pixels (ImageMagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shots=$here/../../docs/screenshots
icon() {   # icon NAME SNAPSHOT SIZE+X+Y FACTOR
  convert "$shots/$2" -crop "$3" +repage -filter point -resize "$4" -strip "PNG8:$here/org.thornvex.$1.png"
}
icon bannera bannera-picture.png 64x64+10+6 200%
icon bannerb bannerb-picture.png 64x64+18+36 200%
icon bannerc bannerc-picture.png 64x64+16+4 200%
icon orderdesk orderdesk-menu.png 128x128+14+10 100%
