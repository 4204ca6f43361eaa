#!/usr/bin/env bash
# Draws docs/detected-page.png: a generated photo of a page on a busy desk with the outline that
# `imgrectify-cli detect` finds in it. Run from the project folder after scripts/test.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/tests/detect/make-page-photo "$work/photo.png" 7 1600 1200 >/dev/null
corners=$(build/src/cli/imgrectify-cli detect "$work/photo.png" | sed 's/^.*: //')
IFS=, read -r x1 y1 x2 y2 x3 y3 x4 y4 <<<"$corners"
convert "$work/photo.png" -fill none -stroke '#ff2020' -strokewidth 5 \
    -draw "polygon $x1,$y1 $x2,$y2 $x3,$y3 $x4,$y4" -resize 800x docs/detected-page.png
echo "docs/detected-page.png: outline $corners"
