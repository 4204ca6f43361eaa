#!/usr/bin/env bash
# Takes docs/strip-zh.png and docs/strip-en.png: the window maximized on a 1024 x 768 screen
# under a window manager (openbox), in Chinese and in English, after a first run's 矫正 of a
# page found by 自动检测 on a 1600 x 1200 desk photo (build/tests/detect/make-page-photo): the
# row above the status strip shows the proportion hint with its button.
#   docs/take-strip-screenshots.sh [path/to/imgrectify]     (default: build/src/app/imgrectify)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/src/app/imgrectify}")
maker=build/tests/detect/make-page-photo
[ -x "$program" ] || { echo "take-strip-screenshots: no program at $program; build it first (scripts/test)" >&2; exit 1; }
[ -x "$maker" ] || { echo "take-strip-screenshots: no $maker; build it first (scripts/test)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" "$work/photo.jpg" 3 1600 1200 >/dev/null

# One session on a fresh display: Ctrl+0 fits the photo, Ctrl+D outlines the page, a click on
# 矫正 (the second button, at 183,39 in the window) straightens it by its edges.
session='
  openbox >/dev/null 2>&1 & wm=$!
  sleep 1
  "$1" --lang "$2" "$3" >/dev/null 2>&1 & app=$!
  window=$(xdotool search --sync --onlyvisible --name photo.jpg | head -1)
  sleep 2
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --window "$window" ctrl+0; sleep 0.5
  xdotool key --window "$window" ctrl+d; sleep 3
  xdotool mousemove --window "$window" 183 39 click 1; sleep 3
  import -window root "$4"
  kill $app $wm'
for language in zh en; do
  # Remembered choices go to a folder of their own: each shot is a first run.
  XDG_CONFIG_HOME="$work/config-$language" xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c "$session" take-strip-screenshots "$program" "$language" "$work/photo.jpg" "$work/$language.png"
  convert "$work/$language.png" -colors 256 "docs/strip-$language.png"
  echo "docs/strip-$language.png"
done
