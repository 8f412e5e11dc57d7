#!/usr/bin/python3
"""Writes the PNG fixtures of the control tests (standard library only).

five_states.png   103 x 8: five 20-pixel columns (red, green, blue, yellow,
                  cyan) and a 3-pixel magenta tail that no state may show.
button_states.png 480 x 30: a button face per state (normal, pushed, hot,
                  focused, disabled), 96 pixels each.
radio_off.png, radio_on.png  16 x 16 radio marks with soft edges.
check_off.png, check_on.png  16 x 16 check box marks.
"""
import struct
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def five_states(x, y):
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255)]
    if x >= 100:
        return (255, 0, 255, 255)
    return colours[x // 20] + (255,)


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


# fill, border, border width
FACES = [
    ("F4F7FC", "7A9CD3", 1),   # normal
    ("2F5DAA", "1F3F7A", 1),   # pushed
    ("DCE8FB", "4A7BD0", 1),   # hot
    ("F4F7FC", "F08A24", 2),   # focused
    ("E6E6E6", "B8B8B8", 1),   # disabled
]


def button_states(x, y):
    face = FACES[x // 96]
    lx = x % 96
    w, h, radius = 96, 30, 4
    fill, border, bw = hexrgb(face[0]), hexrgb(face[1]), face[2]
    # Rounded corners: distance from the nearest corner centre.
    cx = min(max(lx, radius), w - 1 - radius)
    cy = min(max(y, radius), h - 1 - radius)
    d = ((lx - cx) ** 2 + (y - cy) ** 2) ** 0.5
    if d > radius + 0.5:
        return (0, 0, 0, 0)
    edge = lx < bw or y < bw or lx >= w - bw or y >= h - bw or d > radius - bw + 0.5
    return (border if edge else fill) + (255,)


def radio(selected):
    def pixel(x, y):
        # 4 x 4 supersampling for soft edges.
        ring = dot = 0
        for sy in range(4):
            for sx in range(4):
                px, py = x + (sx + 0.5) / 4 - 8, y + (sy + 0.5) / 4 - 8
                r = (px * px + py * py) ** 0.5
                if 5.5 <= r <= 7.0:
                    ring += 1
                elif selected and r <= 3.5:
                    dot += 1
        cover = (ring + dot) / 16.0
        if cover == 0:
            return (255, 255, 255, 0)
        colour = (74, 123, 208) if selected else (140, 140, 140)
        return colour + (int(round(255 * cover)),)
    return pixel


def check(selected):
    def pixel(x, y):
        if x in (1, 14) or y in (1, 14):
            if 1 <= x <= 14 and 1 <= y <= 14:
                return (74, 123, 208, 255) if selected else (140, 140, 140, 255)
        if not (1 < x < 14 and 1 < y < 14):
            return (255, 255, 255, 0)
        if not selected:
            return (255, 255, 255, 255)
        # A tick: down from (4, 8) to (7, 11), then up to (12, 5).
        on_tick = (4 <= x <= 7 and abs((y - 8) - (x - 4)) <= 1) or \
                  (7 <= x <= 12 and abs((y - 11) + (x - 7)) <= 1)
        return (255, 255, 255, 255) if on_tick else (74, 123, 208, 255)
    return pixel


if __name__ == "__main__":
    write_png("five_states.png", 103, 8, five_states)
    write_png("button_states.png", 480, 30, button_states)
    write_png("radio_off.png", 16, 16, radio(False))
    write_png("radio_on.png", 16, 16, radio(True))
    write_png("check_off.png", 16, 16, check(False))
    write_png("check_on.png", 16, 16, check(True))
