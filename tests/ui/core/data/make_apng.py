#!/usr/bin/python3
"""Makes the test images in this folder and the raw frames they must
decode to.

    /usr/bin/python3 make_apng.py      (needs python3-pil, apngasm and zip)

Files written:
  anim_frames.rgba        the three 12 x 10 source frames, R G B A, one after another
  anim_apngasm.png        those frames assembled by apngasm, looping twice
  anim_pil.png            the same frames saved by Pillow's APNG writer
  anim_pil_hidden.png     Pillow with a separate default image (not a frame)
  anim_pil_default.rgba   that default image
  dispose3.gif            a 4 x 4 GIF whose later frames dispose "to previous"
  dispose3_frames.rgba    the five composed frames it must decode to
  red_2x2.png, blue_2x2.png  plain opaque pictures (also program resources of a test)
  mixed_3x1.png           opaque magenta, red at alpha 128, opaque green
  nine_6x6.png            opaque, every pixel (x, y) = R 40x+10, G 40y+10, B 77
  skin.zip                Img/Mixed_3x1.PNG and Img/Nine_6x6.PNG, password "vexa-skin"
"""
import os
import struct
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 12, 10


def source_frames():
    """Three RGBA frames with only fully opaque or fully clear pixels."""
    frames = []
    colours = [(200, 30, 40), (20, 160, 60), (40, 50, 220)]
    for n, (r, g, b) in enumerate(colours):
        im = Image.new("RGBA", (W, H), (r, g, b, 255))
        px = im.load()
        # A moving square of another colour and a clear corner.
        for y in range(2, 5):
            for x in range(2 + 3 * n, 5 + 3 * n):
                px[x, y] = (250, 240, 10, 255)
        for y in range(H - 2, H):
            for x in range(0, 2 + n):
                px[x, y] = (0, 0, 0, 0)
        frames.append(im)
    return frames


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def make_apngs():
    frames = source_frames()
    write("anim_frames.rgba", b"".join(im.tobytes() for im in frames))
    with tempfile.TemporaryDirectory() as tmp:
        names = []
        for i, im in enumerate(frames):
            p = os.path.join(tmp, "frame%03d.png" % (i + 1))
            im.save(p)
            names.append(p)
        out = os.path.join(tmp, "out.png")
        subprocess.run(["apngasm", out] + names + ["1", "20", "-l2", "-kc"],
                       check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            write("anim_apngasm.png", f.read())
    frames[0].save(os.path.join(HERE, "anim_pil.png"), save_all=True,
                   append_images=frames[1:], duration=[100, 150, 200], loop=0)
    default = Image.new("RGBA", (W, H), (9, 99, 199, 255))
    write("anim_pil_default.rgba", default.tobytes())
    default.save(os.path.join(HERE, "anim_pil_hidden.png"), save_all=True,
                 append_images=frames, duration=100, loop=3, default_image=True)


# A GIF written by hand, so the disposal of each frame is exactly as stated.
PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]


def lzw_literal(indices):
    """LZW data of literal codes only (minimum code size 8, 9-bit codes, a
    clear code often enough that the code size never grows)."""
    clear, end = 256, 257
    codes = [clear]
    for i, v in enumerate(indices):
        if i and i % 200 == 0:
            codes.append(clear)
        codes.append(v)
    codes.append(end)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 255)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def make_gif():
    # (x, y, w, h, colour index, disposal, delay in 1/100 s)
    frames = [
        (0, 0, 4, 4, 1, 1, 10),
        (0, 0, 2, 2, 2, 1, 20),
        (2, 2, 2, 2, 3, 3, 30),
        (2, 0, 2, 2, 0, 3, 40),
        (0, 2, 1, 1, 3, 0, 50),
    ]
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", 4, 4, 0xF7, 0, 0))
    for i in range(256):
        data += bytes(PALETTE[i] if i < len(PALETTE) else (0, 0, 0))
    for x, y, w, h, colour, disposal, delay in frames:
        data += bytes([0x21, 0xF9, 4, disposal << 2]) + struct.pack("<H", delay) + b"\x00\x00"
        data += bytes([0x2C]) + struct.pack("<HHHHB", x, y, w, h, 0)
        data += lzw_literal([colour] * (w * h))
    data += b"\x3B"
    write("dispose3.gif", bytes(data))

    # What a viewer shows: disposal 3 restores the frame's area to what was
    # there before the frame was drawn.
    canvas = [None] * 16
    shown = []
    for x, y, w, h, colour, disposal, _ in frames:
        before = list(canvas)
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                canvas[yy * 4 + xx] = PALETTE[colour] + (255,)
        shown.append(b"".join(bytes(p if p else (0, 0, 0, 0)) for p in canvas))
        if disposal == 3:
            canvas = before
    write("dispose3_frames.rgba", b"".join(shown))


def make_stills():
    Image.new("RGBA", (2, 2), (255, 0, 0, 255)).save(os.path.join(HERE, "red_2x2.png"))
    Image.new("RGBA", (2, 2), (0, 0, 255, 255)).save(os.path.join(HERE, "blue_2x2.png"))
    mixed = Image.new("RGBA", (3, 1))
    mixed.putdata([(255, 0, 255, 255), (255, 0, 0, 128), (0, 255, 0, 255)])
    mixed.save(os.path.join(HERE, "mixed_3x1.png"))
    nine = Image.new("RGBA", (6, 6))
    nine.putdata([(40 * x + 10, 40 * y + 10, 77, 255) for y in range(6) for x in range(6)])
    nine.save(os.path.join(HERE, "nine_6x6.png"))
    with tempfile.TemporaryDirectory() as tmp:
        os.mkdir(os.path.join(tmp, "Img"))
        for src, dst in (("mixed_3x1.png", "Mixed_3x1.PNG"), ("nine_6x6.png", "Nine_6x6.PNG")):
            with open(os.path.join(HERE, src), "rb") as f, open(os.path.join(tmp, "Img", dst), "wb") as g:
                g.write(f.read())
        out = os.path.join(HERE, "skin.zip")
        if os.path.exists(out):
            os.remove(out)
        subprocess.run(["zip", "-q", "-X", "-P", "vexa-skin", out, "Img/Mixed_3x1.PNG", "Img/Nine_6x6.PNG"],
                       cwd=tmp, check=True)


if __name__ == "__main__":
    make_apngs()
    make_gif()
    make_stills()
