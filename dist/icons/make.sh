#!/usr/bin/env bash
# Re-makes the programs' 128x128 icons from the README's snapshots: a square
# of each program's own screen (the pictures' emblems, the menu's logo), scaled by
# whole pixels (ImageMagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shots=$here/../../docs/screenshots
icon() {   # icon NAME SNAPSHOT SIZE+X+Y FACTOR
  convert "$shots/$2" -crop "$3" +repage -filter point -resize "$4" -strip "PNG8:$here/org.thornvex.$1.png"
}
icon bannera bannera-picture.png 64x64+7+92 200%
icon bannerb bannerb-picture.png 64x64+25+40 200%
icon bannerc bannerc-picture.png 64x64+30+38 200%
icon orderdesk orderdesk-menu.png 128x128+14+10 100%
