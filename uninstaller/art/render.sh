#!/bin/sh
# Renders the uninstaller's drawings to the exact sizes the skin and the
# program use. The results are committed, so the build needs no drawing tool;
# run this again after changing an SVG. Needs rsvg-convert (librsvg2-bin).
set -e
cd "$(dirname "$0")"
out=../skin/btn
mkdir -p "$out"
rsvg-convert -w 35 -h 35 close_nor.svg -o "$out/close_nor.png"
rsvg-convert -w 35 -h 35 close_hot.svg -o "$out/close_hot.png"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 24 32 48 256; do
  rsvg-convert -w $size -h $size icon.svg -o "$tmp/$size.png"
done
/usr/bin/python3 - "$tmp" ../uninstall.ico <<'PY'
# An icon file whose images are the PNGs as rendered, smallest first.
import struct, sys
folder, target = sys.argv[1], sys.argv[2]
sizes = [16, 24, 32, 48, 256]
images = [open(f"{folder}/{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(images)
out = struct.pack("<HHH", 0, 1, len(images))
for size, data in zip(sizes, images):
    edge = 0 if size == 256 else size  # 0 stands for 256
    out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(target, "wb") as f:
    f.write(out + b"".join(images))
PY
