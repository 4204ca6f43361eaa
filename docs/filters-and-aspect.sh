#!/usr/bin/env bash
# Draws the README's two pictures of the command line's smooth filters and true proportions:
#   docs/aspect-before-after.png   an A4 page (1:1.414) photographed about 50 degrees off
#                                  square; straightened with --aspect edges and with --aspect camera
#   docs/text-exact-vs-lanczos.png fine text photographed at a slant, shrunk about 3x with
#                                  --resample exact and with --resample lanczos, magnified 3x
# and prints the measured sizes. Run from the project folder after scripts/test.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/src/cli/imgrectify-cli
[ -x "$cli" ] || { echo "filters-and-aspect: no $cli; build first (scripts/test)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- 1. True proportions --------------------------------------------------------------------
# A pinhole camera (square pixels, principal point at the picture's centre, a 30 mm-equivalent
# lens) sees a page of width:height 1:sqrt(2) tilted 47 degrees about the horizontal axis, panned
# 20 and rolled 4: its face is 50 degrees off the camera's axis. The page's corners in the photo,
# top-left, top-right, bottom-right, bottom-left, to full precision:
photo_w=1200 photo_h=900
corners=$(python3 - "$photo_w" "$photo_h" <<'EOF'
import math, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
ratio, tilt, pan, roll = 1 / math.sqrt(2), 47, 20, 4
f = 30 / 43.2666 * math.hypot(w, h)
r = math.pi / 180
ct, st, cp, sp, cr, sr = (math.cos(tilt * r), math.sin(tilt * r), math.cos(pan * r),
                          math.sin(pan * r), math.cos(roll * r), math.sin(roll * r))
out = []
for hx, hy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
    x, y = hx * ratio, hy
    x1, y1 = cr * x - sr * y, sr * x + cr * y          # roll about the camera's axis
    y2, z2 = ct * y1, st * y1                          # tilt about the horizontal axis
    x3, z3 = cp * x1 + sp * z2, -sp * x1 + cp * z2 + 3.2  # pan about the vertical axis, 3.2 away
    out += [w / 2 + f * x3 / z3, h / 2 + f * y2 / z3]
print(",".join(f"{v:.6f}" for v in out))
EOF
)
IFS=, read -r x1 y1 x2 y2 x3 y3 x4 y4 <<<"$corners"

# The printed page, 840 x 1188 (1:1.414): a title bar, lines of text, a table and a picture box.
page_args=(-size 840x1188 xc:'#fbfaf4' -fill '#1f3c88' -draw "rectangle 0,0 840,120"
           -font DejaVu-Sans-Bold -pointsize 56 -fill white -annotate +50+82 'Quarterly Report'
           -font DejaVu-Sans -pointsize 26 -fill '#222222')
y=190
for line in 'The page is printed on A4 paper, whose' 'sides are in the ratio one to the square' \
            'root of two. A photo taken at an angle' 'shortens the far half of the page.'; do
    page_args+=(-annotate +50+$y "$line"); y=$((y + 40))
done
page_args+=(-fill none -stroke '#333333' -strokewidth 4 -draw "rectangle 50,370 790,690"
            -strokewidth 2 -draw "line 50,450 790,450" -draw "line 50,530 790,530" -draw "line 50,610 790,610"
            -draw "line 300,370 300,690" -draw "line 545,370 545,690"
            -stroke none -fill '#ff9a1f' -draw "circle 230,890 230,780"
            -fill '#3a8f4a' -draw "rectangle 420,780 790,1000"
            -fill '#1f3c88' -draw "rectangle 50,1090 790,1110")
convert "${page_args[@]}" "$work/page.png"

# The photo: a desk, the page placed through the camera's view onto it.
convert -size ${photo_w}x${photo_h} gradient:'#8a6a48'-'#4b3524' \
  \( "$work/page.png" -alpha set -virtual-pixel transparent -define distort:viewport=${photo_w}x${photo_h}+0+0 \
     -distort Perspective "0,0 $x1,$y1  840,0 $x2,$y2  840,1188 $x3,$y3  0,1188 $x4,$y4" \) \
  -composite "$work/photo.png"

$cli straighten "$work/photo.png" "$work/edges.png" --corners "$corners" --resample lanczos >/dev/null
$cli straighten "$work/photo.png" "$work/camera.png" --corners "$corners" --resample lanczos --aspect camera >/dev/null
read -r edges_w edges_h < <($cli info "$work/edges.png" | sed 's/x/ /; s/ pf.*//')
read -r camera_w camera_h < <($cli info "$work/camera.png" | sed 's/x/ /; s/ pf.*//')

# Three panels 300 pixels high with a caption under each.
panel() {  # panel IN CAPTION OUT
    convert "$1" -resize x300 -bordercolor white -border 10 -gravity south -background white \
        -font DejaVu-Sans -pointsize 16 -fill '#222222' -splice 0x28 -annotate +0+6 "$2" "$3"
}
panel "$work/photo.png" "photo, page 50 degrees off" "$work/p1.png"
panel "$work/edges.png" "--aspect edges: $edges_w x $edges_h" "$work/p2.png"
panel "$work/camera.png" "--aspect camera: $camera_w x $camera_h" "$work/p3.png"
convert "$work/p1.png" "$work/p2.png" "$work/p3.png" -background white -gravity center +append \
    -strip docs/aspect-before-after.png
ratio() { python3 -c "print(f'{$1 / $2:.3f}')"; }
echo "docs/aspect-before-after.png: corners $corners"
echo "  edges  $edges_w x $edges_h, width:height $(ratio "$edges_w" "$edges_h")"
echo "  camera $camera_w x $camera_h, width:height $(ratio "$camera_w" "$camera_h")"
echo "  truth  width:height $(ratio 1 "2 ** 0.5")"

# --- 2. Shrinking fine text -----------------------------------------------------------------
# A page of small text, 1080 x 720, photographed at a slant so that its corners land on whole
# pixels (--resample exact takes integer corners), then straightened and shrunk about 3x.
text_args=(-size 1080x720 xc:white -font DejaVu-Sans -pointsize 15 -fill black)
y=30
for k in $(seq 0 30); do
    text_args+=(-annotate +20+$y "Line $k: the quick brown fox jumps over the lazy dog; 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ")
    y=$((y + 22))
done
text_corners=60,40,1100,90,1060,760,30,720
IFS=, read -r x1 y1 x2 y2 x3 y3 x4 y4 <<<"$text_corners"
convert -size 1140x800 xc:'#7a6650' \( "${text_args[@]}" -alpha set -virtual-pixel transparent \
    -define distort:viewport=1140x800+0+0 \
    -distort Perspective "0,0 $x1,$y1  1080,0 $x2,$y2  1080,720 $x3,$y3  0,720 $x4,$y4" \) \
    -composite "$work/text.png"
for filter in exact lanczos; do
    $cli straighten "$work/text.png" "$work/$filter.png" --corners $text_corners --size 360x240 \
        --resample $filter >/dev/null
    convert "$work/$filter.png" -crop 200x120+4+4 +repage -filter point -resize 300% \
        -bordercolor white -border 8 -gravity south -background white -font DejaVu-Sans -pointsize 18 \
        -fill '#222222' -splice 0x30 -annotate +0+6 "--resample $filter" "$work/$filter-big.png"
done
convert "$work/exact-big.png" "$work/lanczos-big.png" +append -strip docs/text-exact-vs-lanczos.png
echo "docs/text-exact-vs-lanczos.png: corners $text_corners, size 360x240"
