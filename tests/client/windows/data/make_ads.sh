#!/usr/bin/env bash
# Makes the advertisement images the client's scenario tests serve: an
# animated GIF, an animated PNG (APNG) and a still JPEG of one banner.
# Needs rsvg-convert, ImageMagick's convert and apngasm. The results are
# committed; run this after changing ad_banner.svg.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
frame() {  # frame KIND SHIFT OUT
  sed -e "s/KIND/$1/" -e "s/SHIFT/$2/" "$HERE/ad_banner.svg" > "$TMP/f.svg"
  rsvg-convert -w 360 -h 56 -f png -o "$3" "$TMP/f.svg"
}
gif=() apng=()
for i in 0 1 2 3 4 5; do
  shift=$((i * 90 - 80))
  frame "GIF · " "$shift" "$TMP/g$i.png"; gif+=("$TMP/g$i.png")
  frame "APNG · " "$shift" "$TMP/a$i.png"; apng+=("$TMP/a$i.png")
done
/usr/bin/convert -delay 12 -loop 0 "${gif[@]}" -background white -alpha remove "$HERE/ad_banner.gif"
apngasm "$HERE/ad_banner.png" "${apng[@]}" 12 100 -z0 >/dev/null
frame "" -200 "$TMP/still.png"
/usr/bin/convert "$TMP/still.png" -background white -alpha remove -quality 90 "$HERE/ad_banner.jpg"
