#!/usr/bin/env bash
# Draws the client's skin images from the SVG sources in client/windows/art:
# PNGs at exact sizes into client/windows/skin/img, the loading GIF, and the
# program icon client/windows/res/vexa.ico. The results are committed, so the
# build needs none of these tools; run this after changing a source.
# Needs rsvg-convert (Debian: librsvg2-bin) and ImageMagick's convert.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ART=$ROOT/client/windows/art
IMG=$ROOT/client/windows/skin/img
RES=$ROOT/client/windows/res
CONVERT=/usr/bin/convert
for tool in rsvg-convert "$CONVERT"; do
  command -v "$tool" >/dev/null || { echo "missing $tool (librsvg2-bin, imagemagick)" >&2; exit 1; }
done
mkdir -p "$IMG" "$RES"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

GREY='#5F6670'
ACCENT='#005FB8'
WHITE='#FFFFFF'

# render SOURCE WIDTH HEIGHT OUTPUT [FROM-COLOUR TO-COLOUR]
render() {
  local src=$ART/$1 w=$2 h=$3 out=$4
  if [ $# -ge 6 ]; then
    sed "s/$5/$6/g" "$src" > "$TMP/recoloured.svg"
    src=$TMP/recoloured.svg
  fi
  rsvg-convert -w "$w" -h "$h" -f png -o "$TMP/out.png" "$src"
  # Stripped of time stamps, so an unchanged source gives the same bytes.
  "$CONVERT" "$TMP/out.png" -strip -define png:exclude-chunks=date,time "PNG32:$IMG/$out"
}

render logo.svg 64 64 logo64.png
render logo.svg 28 28 logo28.png
render close.svg 10 10 close.png
render close.svg 10 10 close_white.png "$GREY" "$WHITE"
render minimize.svg 10 10 minimize.png
for tab in home account message lost settings; do
  render "tab_$tab.svg" 18 18 "tab_$tab.png"
  render "tab_$tab.svg" 18 18 "tab_${tab}_sel.png" "$GREY" "$ACCENT"
done
render switch_off.svg 40 22 switch_off.png
render switch_on.svg 40 22 switch_on.png
render vip_badge.svg 56 56 vip_badge.png
render logo.svg 48 48 logo48.png
render copy.svg 14 14 copy.png
render chevron.svg 12 12 chevron.png
render expire_warning.svg 16 16 expire_warning.png
for field in account password invite; do
  render "field_$field.svg" 16 16 "field_$field.png"
done

# The version check's circular arrow: frame 0 is its still look, the
# others turn it once round, on the settings rows' surface.
frames=()
for i in $(seq 0 11); do
  sed "s/ANGLE/$((i * 30))/" "$ART/refresh.svg" > "$TMP/refresh.svg"
  rsvg-convert -w 16 -h 16 -f png -o "$TMP/refresh$i.png" "$TMP/refresh.svg"
  frames+=("$TMP/refresh$i.png")
done
"$CONVERT" -delay 6 -loop 0 -dispose previous "${frames[@]}" -background '#F5F7FA' -alpha remove \
  "$IMG/checking.gif"

# The connection control and the line and device pages.
render turn.svg 190 184 turn.png
render turn_on.svg 190 184 turn_on.png
render item_bk.svg 220 70 item_bk.png
render ellipse40.svg 40 40 ellipse40.png
render ellipse40.svg 20 20 ellipse20.png
render item_opt.svg 25 25 item_opt.png
render item_opt_sel.svg 25 25 item_opt_sel.png
render flag_auto.svg 35 35 flag_auto.png
for os in win mac ios android; do
  render "device_$os.svg" 40 40 "$os.png"
done
render remove.svg 20 20 forward20.png

# The loading spinner: twelve frames of the arc, 30 degrees apart, on white
# (the loading page's surface), as a looping GIF.
frames=()
for i in $(seq 0 11); do
  sed "s/ANGLE/$((i * 30))/" "$ART/spinner.svg" > "$TMP/spin.svg"
  rsvg-convert -w 36 -h 36 -f png -o "$TMP/spin$i.png" "$TMP/spin.svg"
  frames+=("$TMP/spin$i.png")
done
"$CONVERT" -delay 7 -loop 0 -dispose previous "${frames[@]}" -background white -alpha remove \
  "$IMG/loading.gif"

# The account page's and the lost-contact page's row icons, and the fields
# of the account dialogs.
for icon in lock mail devices globe link chat; do
  render "icon_$icon.svg" 36 36 "icon_$icon.png"
done
render field_email.svg 16 16 field_email.png
render field_key.svg 16 16 field_key.png

# The program icon (resources 101 and 103) at the sizes Windows asks for.
sizes=()
for s in 16 20 24 32 40 48 64 256; do
  rsvg-convert -w "$s" -h "$s" -f png -o "$TMP/icon$s.png" "$ART/logo.svg"
  sizes+=("$TMP/icon$s.png")
done
"$CONVERT" "${sizes[@]}" "$RES/vexa.ico"
echo "skin images written to $IMG and $RES/vexa.ico"
