#!/usr/bin/python3
"""Makes the animation test files in this folder.

    /usr/bin/python3 make_animations.py      (needs python3-pil and zip)

The APNG and GIF files are written chunk by chunk, so every frame rectangle,
dispose and blend operation, delay and play count is exactly as stated here.

  apng_ops.png          3 x 1, the first frame is the default image (directory
                        flag 1, no fdAT of its own); frames use SOURCE and OVER,
                        NONE, BACKGROUND and PREVIOUS; delays 1/0, 0/100, 1/3,
                        3/10, 2/100 s; plays 2
  apng_hidden.png       2 x 1, a magenta default image that is not part of the
                        animation (flag 0); a first frame marked PREVIOUS; plays 0
  still_3x2.png         a plain PNG: opaque (10, 20, 30)
  gif_delays.gif        2 x 1, three frames with delays 0, 5 and 12 hundredths
  gif_mask.gif          2 x 1, one frame: opaque magenta, opaque red
  rotate_halves.png     16 x 16, left half red, right half blue, opaque
  anim_big.gif, anim_big.png   a 40 x 40 ring of dots for the window test
  refresh_arrow.png     a 40 x 40 refresh arrow for the window test
  hostile_*.png/gif     files that must fail cleanly (see make_hostile)
  anim_skin.zip         Anim/Gif_Delays.GIF and Anim/Apng_Ops.PNG, password "vexa-anim"

It also writes the seeds of the native animation fuzzer into
tests/native/corpus/animation_fuzzer.
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# --- PNG and APNG ---------------------------------------------------------

def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def image_data(w, pixels):
    """Zlib data of RGBA rows (filter 0)."""
    raw = bytearray()
    for y in range(len(pixels) // w):
        raw.append(0)
        for p in pixels[y * w:(y + 1) * w]:
            raw += bytes(p)
    return zlib.compress(bytes(raw))


def ihdr(w, h):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))


def fctl(seq, f):
    return chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, f["w"], f["h"], f["x"], f["y"],
                                      f["num"], f["den"], f["dispose"], f["blend"]))


def apng(w, h, default, frames, plays, default_is_frame, frame_count=None):
    """frames: dicts x, y, w, h, pixels, num, den, dispose, blend. With
    default_is_frame the first frame's pixels are the default image."""
    out = b"\x89PNG\r\n\x1a\n" + ihdr(w, h)
    out += chunk(b"acTL", struct.pack(">II", frame_count or len(frames), plays))
    seq = 0
    first = 0
    if default_is_frame:
        out += fctl(seq, frames[0])
        seq += 1
        first = 1
    out += chunk(b"IDAT", image_data(w, default))
    for f in frames[first:]:
        out += fctl(seq, f)
        seq += 1
        if f.get("pixels") is not None:
            out += chunk(b"fdAT", struct.pack(">I", seq) + image_data(f["w"], f["pixels"]))
            seq += 1
    return out + chunk(b"IEND", b"")


def frame(x, y, w, h, pixels, num, den, dispose, blend):
    return dict(x=x, y=y, w=w, h=h, pixels=pixels, num=num, den=den, dispose=dispose, blend=blend)


RED, GREEN, BLUE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)
WHITE, CLEAR, MAGENTA = (255, 255, 255, 255), (0, 0, 0, 0), (255, 0, 255, 255)
NONE, BACKGROUND, PREVIOUS = 0, 1, 2
SOURCE, OVER = 0, 1


def make_apngs():
    default = [RED, GREEN, BLUE]
    frames = [
        frame(0, 0, 3, 1, None, 1, 0, NONE, SOURCE),
        frame(1, 0, 1, 1, [WHITE], 0, 100, PREVIOUS, SOURCE),
        frame(2, 0, 1, 1, [(255, 0, 0, 128)], 1, 3, BACKGROUND, OVER),
        frame(1, 0, 1, 1, [CLEAR], 3, 10, NONE, SOURCE),
        frame(1, 0, 2, 1, [(0, 0, 255, 0), (10, 20, 30, 128)], 2, 100, NONE, OVER),
    ]
    write("apng_ops.png", apng(3, 1, default, frames, 2, True))

    frames = [
        frame(0, 0, 2, 1, [RED, (0, 0, 255, 128)], 5, 100, PREVIOUS, OVER),
        frame(1, 0, 1, 1, [GREEN], 5, 100, NONE, SOURCE),
        frame(0, 0, 1, 1, [(255, 255, 0, 255)], 5, 100, NONE, OVER),
    ]
    write("apng_hidden.png", apng(2, 1, [MAGENTA, MAGENTA], frames, 0, False))

    Image.new("RGBA", (3, 2), (10, 20, 30, 255)).save(os.path.join(HERE, "still_3x2.png"))
    rot = Image.new("RGBA", (16, 16), BLUE)
    for y in range(16):
        for x in range(8):
            rot.putpixel((x, y), RED)
    rot.save(os.path.join(HERE, "rotate_halves.png"))


# --- GIF ------------------------------------------------------------------

PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 255), (250, 240, 10), (40, 120, 220)]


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
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\x00")


def gif(w, h, frames, transparent=None):
    """frames: (x, y, w, h, palette indices, delay in 1/100 s); transparent:
    the palette index that is clear, if any."""
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0))
    for i in range(256):
        data += bytes(PALETTE[i] if i < len(PALETTE) else (0, 0, 0))
    flags = 1 << 2 | (1 if transparent is not None else 0)
    for x, y, fw, fh, indices, delay in frames:
        data += bytes([0x21, 0xF9, 4, flags]) + struct.pack("<H", delay) + bytes([transparent or 0, 0])
        data += bytes([0x2C]) + struct.pack("<HHHHB", x, y, fw, fh, 0)
        data += lzw_literal(indices)
    return bytes(data + b"\x3B")


def make_gifs():
    write("gif_delays.gif", gif(2, 1, [(0, 0, 2, 1, [1, 2], 0),
                                       (0, 0, 2, 1, [3, 4], 5),
                                       (0, 0, 2, 1, [2, 1], 12)]))
    write("gif_mask.gif", gif(2, 1, [(0, 0, 2, 1, [4, 1], 10)]))


def ring(n, step):
    """A 40 x 40 ring of eight dots, one of them highlighted."""
    im = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    import math
    for k in range(8):
        a = 2 * math.pi * k / 8
        cx, cy = 20 + 14 * math.cos(a), 20 + 14 * math.sin(a)
        colour = (250, 240, 10, 255) if k == step % 8 else (40, 120, 220, 255)
        for y in range(40):
            for x in range(40):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 16:
                    im.putpixel((x, y), colour)
    return im


def make_window_pictures():
    frames = [ring(8, i) for i in range(8)]
    frames[0].save(os.path.join(HERE, "anim_big.png"), save_all=True, append_images=frames[1:],
                   duration=120, loop=0, default_image=False)
    # GIF of the same ring in the GIF palette (the dots' colours are in it).
    pal_frames = []
    for im in frames:
        idx = []
        for y in range(40):
            for x in range(40):
                p = im.getpixel((x, y))
                idx.append(5 if p[:3] == (250, 240, 10) else 6 if p[3] else 0)
        pal_frames.append((0, 0, 40, 40, idx, 12))
    write("anim_big.gif", gif(40, 40, pal_frames, transparent=0))

    # A refresh arrow for the rotating image: an open ring with a head.
    from PIL import ImageDraw
    arrow = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    draw = ImageDraw.Draw(arrow)
    draw.arc((24, 24, 136, 136), 20, 320, fill=(45, 125, 210, 255), width=18)
    draw.polygon([(150, 46), (104, 40), (142, 92)], fill=(45, 125, 210, 255))
    arrow.resize((40, 40), Image.LANCZOS).save(os.path.join(HERE, "refresh_arrow.png"))


# --- Files that must fail cleanly ------------------------------------------

def make_hostile():
    ops = open(os.path.join(HERE, "apng_ops.png"), "rb").read()
    write("hostile_truncated.png", ops[:len(ops) * 7 // 10])
    gifs = open(os.path.join(HERE, "gif_delays.gif"), "rb").read()
    write("hostile_truncated.gif", gifs[:len(gifs) * 8 // 10])

    # A canvas of 60000 x 60000 announced by a tiny file.
    out = b"\x89PNG\r\n\x1a\n" + ihdr(60000, 60000)
    out += chunk(b"acTL", struct.pack(">II", 1, 0))
    out += fctl(0, frame(0, 0, 60000, 60000, None, 1, 10, NONE, SOURCE))
    out += chunk(b"IDAT", zlib.compress(b"\x00" * 64))
    write("hostile_huge_canvas.png", out + chunk(b"IEND", b""))

    write("hostile_huge_canvas.gif", gif(65535, 65535, [(0, 0, 1, 1, [1], 10)]))
    # Nine frames of a 2048 x 2048 canvas: 144 MiB of composed frames from
    # a few hundred bytes.
    write("hostile_many_frames.gif", gif(2048, 2048, [(i, 0, 1, 1, [1], 10) for i in range(9)]))
    # 64 frames of 64 MiB: the reader's int for the size of all frames wraps.
    write("hostile_int_overflow.gif", gif(4096, 4096, [(0, 0, 1, 1, [1], 10)] * 64))

    # A frame that received no fdAT and is not the default image.
    frames = [frame(0, 0, 2, 1, None, 1, 10, NONE, SOURCE), frame(0, 0, 1, 1, None, 1, 10, NONE, SOURCE)]
    write("hostile_no_fdat.png", apng(2, 1, [RED, GREEN], frames, 0, True))
    # acTL announces five frames, two follow.
    frames = [frame(0, 0, 2, 1, None, 1, 10, NONE, SOURCE), frame(0, 0, 1, 1, [BLUE], 1, 10, NONE, SOURCE)]
    write("hostile_actl_lies.png", apng(2, 1, [RED, GREEN], frames, 0, True, frame_count=5))
    # A frame rectangle past the canvas edge.
    frames = [frame(0, 0, 2, 1, None, 1, 10, NONE, SOURCE), frame(1, 0, 2, 1, [BLUE, BLUE], 1, 10, NONE, SOURCE)]
    write("hostile_frame_outside.png", apng(2, 1, [RED, GREEN], frames, 0, True))


def make_archive():
    """anim_skin.zip, password "vexa-anim": the GIF and the APNG under
    other letter cases, for the archive as a byte source."""
    out = os.path.join(HERE, "anim_skin.zip")
    if os.path.exists(out):
        os.remove(out)
    with tempfile.TemporaryDirectory() as tmp:
        os.mkdir(os.path.join(tmp, "Anim"))
        shutil.copy(os.path.join(HERE, "gif_delays.gif"), os.path.join(tmp, "Anim", "Gif_Delays.GIF"))
        shutil.copy(os.path.join(HERE, "apng_ops.png"), os.path.join(tmp, "Anim", "Apng_Ops.PNG"))
        subprocess.run(["zip", "-q", "-X", "-P", "vexa-anim", out, "Anim/Gif_Delays.GIF", "Anim/Apng_Ops.PNG"],
                       cwd=tmp, check=True)


def make_corpus():
    """Seeds of the native animation fuzzer: the small files, and APNG
    blocks with directories of their own (canvas sides, frame count, flag,
    24-byte entries, pixel area)."""
    corpus = os.path.join(HERE, "..", "..", "..", "native", "corpus", "animation_fuzzer")
    os.makedirs(corpus, exist_ok=True)
    for name in sorted(os.listdir(HERE)):
        if name.endswith((".png", ".gif")) and os.path.getsize(os.path.join(HERE, name)) <= 4096:
            with open(os.path.join(HERE, name), "rb") as f, open(os.path.join(corpus, name), "wb") as g:
                g.write(f.read())

    def entry(w, h, x, y, dispose, blend):
        return struct.pack("<IIIIHHBBH", w, h, x, y, 1, 100, dispose, blend, 0)

    def px(*pixels):
        return b"".join(bytes(p) for p in pixels)

    blocks = {
        "block_flag1.bin": bytes([1, 0, 1, 1]) + entry(2, 1, 0, 0, NONE, SOURCE) + entry(1, 1, 1, 0, PREVIOUS, OVER)
        + px(RED, GREEN, (0, 0, 255, 128)),
        "block_flag0.bin": bytes([1, 0, 2, 0]) + entry(2, 1, 0, 0, PREVIOUS, OVER) + entry(1, 1, 0, 0, BACKGROUND, OVER)
        + entry(2, 1, 0, 0, NONE, OVER) + px(MAGENTA, MAGENTA, RED, (0, 0, 255, 128), GREEN, (1, 2, 3, 4), (5, 6, 7, 8)),
    }
    for name, data in blocks.items():
        with open(os.path.join(corpus, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    make_apngs()
    make_gifs()
    make_window_pictures()
    make_hostile()
    make_archive()
    make_corpus()
