#!/usr/bin/env bash
# Takes docs/screenshot.png: the window with a straightened picture. Draws a page photographed at
# an angle (ImageMagick), starts the program on a virtual X display, plays a person's session
# through the XTEST extension (screenshot-session.py: Open, outline, pull two corners, Correct)
# and photographs the screen.
#   docs/take-screenshot.sh [path/to/imgrectify]     (default: build/src/app/imgrectify)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/src/app/imgrectify}
[ -x "$program" ] || { echo "take-screenshot: no program at $program; build it first (scripts/test)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page's corners land on 280,70 920,150 840,560 150,470; the session outlines exactly those.
convert -size 1000x620 gradient:'#8a6a48'-'#5b4330' \
  \( -size 600x400 xc:white -fill '#1f3c88' -draw "rectangle 0,0 600,70" \
     -font Noto-Sans-CJK-SC -pointsize 34 -fill white -annotate +30+48 '星禾图像矫正工具' \
     -font DejaVu-Sans -pointsize 22 -fill '#222222' \
     -annotate +30+120 'Straighten a page photographed' -annotate +30+152 'at an angle: outline it, then Correct.' \
     -stroke '#888888' -strokewidth 2 -draw "line 30,190 570,190" -draw "line 30,230 570,230" \
     -draw "line 30,270 570,270" -draw "line 30,310 400,310" \
     -stroke none -fill '#ff9a1f' -draw "circle 500,330 540,330" \) -geometry +200+110 -composite \
  -virtual-pixel edge -distort Perspective '200,110 280,70  800,110 920,150  800,510 840,560  200,510 150,470' \
  "$work/page.png"

# A bare X server has no window manager to maximize the window, so Qt's -geometry gives it the
# whole screen. The picture area's top-left pixel is then at 2,76 on the screen.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" -geometry 1280x800+0+0 & app=$!
  sleep 3
  python3 docs/screenshot-session.py "$2/page.png" 2 76
  import -window root docs/screenshot.png
  kill $app' take-screenshot "$program" "$work"
echo docs/screenshot.png
