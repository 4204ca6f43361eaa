#!/usr/bin/env bash
# Takes docs/screenshot.png: the window with a 6000 x 4000 photo of a page on a busy desk fitted
# into it, an outline drawn over the page and the loupe showing while the last corner is pulled
# onto the page's corner. Draws the photo (build/tests/detect/make-page-photo, which prints the
# page's corners), starts the program on it on a virtual X display, plays a person's session
# through the XTEST extension (screenshot-session.py: Ctrl+0, outline, pull the corners) and
# photographs the screen with the mouse button still held (256 colours, to keep the file small).
#   docs/take-screenshot.sh [path/to/imgrectify]     (default: build/src/app/imgrectify)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/src/app/imgrectify}
maker=build/tests/detect/make-page-photo
[ -x "$program" ] || { echo "take-screenshot: no program at $program; build it first (scripts/test)" >&2; exit 1; }
[ -x "$maker" ] || { echo "take-screenshot: no $maker; build it first (scripts/test)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "FILE: page corners X1,Y1,...,X4,Y4": top-left, top-right, bottom-right, bottom-left.
corners=$("$maker" "$work/desk-photo.jpg" 3 6000 4000 | sed 's/^.*corners //')

# A bare X server has no window manager to maximize the window, so Qt's -geometry gives it the
# whole screen. The picture area's top-left pixel is then at 2,76 on the screen. The program's
# remembered choices (zoom, ticks) go to a folder of their own, not the user's.
XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" -geometry 1280x800+0+0 "$2/desk-photo.jpg" & app=$!
  sleep 3
  python3 docs/screenshot-session.py 6000 4000 "$3" 2 76 "$2/screen.png"
  kill $app' take-screenshot "$program" "$work" "$corners"
# 256 colours, dithered: the desk's grain would make a full-colour PNG about 850 KB.
convert "$work/screen.png" -colors 256 docs/screenshot.png
echo docs/screenshot.png
