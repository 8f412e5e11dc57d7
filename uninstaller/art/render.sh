#!/bin/sh
# Renders the uninstaller's drawings to the exact sizes the skin and the
# program use. The results are committed, so the build needs no drawing tool;
# run this again after changing an SVG. Needs rsvg-convert (librsvg2-bin)
# and Pillow (python3-pil).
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
# An icon file of the rendered sizes, smallest first: 32-bit bitmaps with
# their mask below 256 pixels, PNG at 256, as Windows expects them.
# Needs Pillow (python3-pil) to read the rendered PNGs.
import struct, sys
from PIL import Image
folder, target = sys.argv[1], sys.argv[2]
sizes = [16, 24, 32, 48, 256]

def bitmap(size):
    img = Image.open(f"{folder}/{size}.png").convert("RGBA")
    px = img.load()
    rows = b""
    for y in reversed(range(size)):  # bottom-up
        rows += b"".join(bytes((px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3])) for x in range(size))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # all shown; the alpha decides
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    return header + rows + mask

images = [open(f"{folder}/{s}.png", "rb").read() if s == 256 else bitmap(s) for s in sizes]
offset = 6 + 16 * len(images)
out = struct.pack("<HHH", 0, 1, len(images))
for size, data in zip(sizes, images):
    edge = 0 if size == 256 else size  # 0 stands for 256
    out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(target, "wb") as f:
    f.write(out + b"".join(images))
PY
