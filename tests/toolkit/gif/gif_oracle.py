#!/usr/bin/python3
"""Test files and reference decodes for the GIF loader's tests.

generate OUTDIR   writes GIF files made by Pillow, by the encoder below and by
                  whichever of gifsicle, ImageMagick, giflib's gif2rgb and
                  ffmpeg are installed; every file made by the encoder below is
                  checked against Pillow's decode before it is kept.
describe LIST OUTDIR
                  for each GIF named in LIST (one path a line) writes
                  OUTDIR/<n>.txt (key=value facts from a plain walk of the
                  file's blocks, from Pillow and from giflib), and when Pillow
                  or giflib decodes the first frame OUTDIR/<n>.raw (its colour
                  indices, rows in the order the file stores them; Pillow's when
                  both decode it) and OUTDIR/<n>.pal (the 768 bytes
                  of the colour table that frame uses, as in the file).
"""
import ctypes
import io
import os
import random
import shutil
import struct
import subprocess
import sys

from PIL import Image

CLEAR, EOI = 256, 257


def interlace_order(height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows.extend(range(start, height, step))
    return rows


def lzw_encode(pixels, defer=False, clear_every=None, initial_clear=True, double_clear=False):
    """GIF LZW codes for 8-bit pixels, lowest bit first; returns the packed bytes."""
    out = bytearray()
    acc = 0
    nbits = 0
    size = 9

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {}
    nxt = 258
    emitted = 0
    if initial_clear:
        emit(CLEAR)
        if double_clear:
            emit(CLEAR)
    w = pixels[0]
    for k in pixels[1:]:
        key = (w, k)
        if key in table:
            w = table[key]
            continue
        emit(w)
        emitted += 1
        if clear_every is not None and emitted % clear_every == 0:
            emit(CLEAR)
            table, nxt, size = {}, 258, 9
            if double_clear:
                emit(CLEAR)  # read at 9 bits, after the first one reset the size
        elif nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        elif not defer:
            emit(CLEAR)
            table, nxt, size = {}, 258, 9
        w = k
    emit(w)
    emit(EOI)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data, size=255):
    out = bytearray()
    for i in range(0, len(data), size):
        chunk = data[i:i + size]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def palette_bytes(seed, entries=256):
    rnd = random.Random(seed)
    pal = bytearray()
    for i in range(entries):
        pal += bytes((i, 255 - i, rnd.randrange(256)))
    pal[0:3] = b"\xff\x03\x00"  # 255 -> 63 and 3 -> 0 after the shift to 6 bits
    return bytes(pal)


def build_gif(width, height, pixels, version=b"89a", gct=True, lct=False, interlace=False,
              extensions=(), min_code_size=8, block_size=255, seed=1, **lzw):
    stored = pixels
    if interlace:
        rows = [pixels[r * width:(r + 1) * width] for r in range(height)]
        stored = b"".join(rows[r] for r in interlace_order(height))
    out = bytearray(b"GIF" + version)
    out += struct.pack("<HHBBB", width, height, 0xF7 if gct else 0x00, 0, 0)
    if gct:
        out += palette_bytes(seed)
    for ext in extensions:
        out += ext
    flags = (0x87 if lct else 0) | (0x40 if interlace else 0)
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, flags)
    if lct:
        out += palette_bytes(seed + 100)
    out.append(min_code_size)
    out += sub_blocks(lzw_encode(list(stored), **lzw), block_size)
    out += b";"
    return bytes(out)


GCE = b"\x21\xf9\x04\x05\x0a\x00\x07\x00"
COMMENT = b"\x21\xfe" + sub_blocks(b"made for the loader's tests " * 12)
APP = b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
PLAIN_TEXT = b"\x21\x01\x0c" + bytes(12) + sub_blocks(b"text")


def picture(width, height, kind, seed=7):
    rnd = random.Random(seed)
    if kind == "noise":
        return bytes(rnd.randrange(256) for _ in range(width * height))
    if kind == "bands":
        return bytes((x // 5 + y // 3) & 0xFF for y in range(height) for x in range(width))
    if kind == "flat":
        return bytes(width * height)
    if kind == "runs":
        out = bytearray()
        while len(out) < width * height:
            out += bytes([rnd.randrange(256)]) * rnd.randrange(1, 40)
        return bytes(out[:width * height])
    raise ValueError(kind)


class _GifImageDesc(ctypes.Structure):
    _fields_ = [("Left", ctypes.c_int), ("Top", ctypes.c_int), ("Width", ctypes.c_int),
                ("Height", ctypes.c_int), ("Interlace", ctypes.c_bool),
                ("ColorMap", ctypes.c_void_p)]


class _GifFileType(ctypes.Structure):
    _fields_ = [("SWidth", ctypes.c_int), ("SHeight", ctypes.c_int),
                ("SColorResolution", ctypes.c_int), ("SBackGroundColor", ctypes.c_int),
                ("AspectByte", ctypes.c_ubyte), ("SColorMap", ctypes.c_void_p),
                ("ImageCount", ctypes.c_int), ("Image", _GifImageDesc)]


def giflib_indices(path):
    """giflib's decode of the first image, rows in stored order (its line-by-line
    reader does not reorder interlaced rows), or None when giflib refuses."""
    lib = ctypes.CDLL("libgif.so.7")
    lib.DGifOpenFileName.restype = ctypes.POINTER(_GifFileType)
    err = ctypes.c_int()
    gf = lib.DGifOpenFileName(path.encode(), ctypes.byref(err))
    if not gf:
        return None
    try:
        for _ in range(100000):
            rt = ctypes.c_int()
            if lib.DGifGetRecordType(gf, ctypes.byref(rt)) != 1:
                return None
            if rt.value == 2:  # image descriptor
                if lib.DGifGetImageDesc(gf) != 1:
                    return None
                w, h = gf.contents.Image.Width, gf.contents.Image.Height
                if w <= 0 or h <= 0 or w * h > 1 << 24:
                    return None
                out = bytearray()
                line = ctypes.create_string_buffer(w)
                for _ in range(h):
                    if lib.DGifGetLine(gf, line, w) != 1:
                        return None
                    out += line.raw[:w]
                return w, h, bytes(out)
            if rt.value == 3:  # extension: its sub-blocks one by one
                code = ctypes.c_int()
                ext = ctypes.POINTER(ctypes.c_ubyte)()
                if lib.DGifGetExtension(gf, ctypes.byref(code), ctypes.byref(ext)) != 1:
                    return None
                while ext:
                    if lib.DGifGetExtensionNext(gf, ctypes.byref(ext)) != 1:
                        return None
            else:
                return None
        return None
    finally:
        lib.DGifCloseFile(gf, ctypes.byref(err))


def pillow_indices(data):
    im = Image.open(io.BytesIO(data))
    im.load()
    return im.tobytes()


def generate(outdir):
    os.makedirs(outdir, exist_ok=True)
    made = []

    def keep(name, data, check_pixels=None):
        if check_pixels is not None:
            got = pillow_indices(data)
            if got != check_pixels:
                raise SystemExit(f"{name}: Pillow's decode differs from the encoded picture")
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)
        made.append(name)

    own = [
        ("own-320x200-87a.gif", 320, 200, "bands", dict(version=b"87a")),
        ("own-320x200-noise.gif", 320, 200, "noise", {}),
        ("own-320x200-gce-comment.gif", 320, 200, "bands", dict(extensions=(GCE, COMMENT))),
        ("own-320x200-all-extensions.gif", 320, 200, "runs",
         dict(extensions=(APP, COMMENT, PLAIN_TEXT, GCE))),
        ("own-320x200-unknown-ext.gif", 320, 200, "bands",
         dict(extensions=(b"\x21\x02\x03abc\x00",))),
        ("own-320x200-lct.gif", 320, 200, "runs", dict(lct=True)),
        ("own-320x200-lct-only.gif", 320, 200, "runs", dict(lct=True, gct=False)),
        ("own-320x200-no-table.gif", 320, 200, "runs", dict(gct=False)),
        ("own-320x200-interlaced.gif", 320, 200, "bands", dict(interlace=True)),
        ("own-320x203-interlaced.gif", 320, 203, "noise", dict(interlace=True)),
        ("own-320x200-deferred-clear.gif", 320, 200, "noise", dict(defer=True)),
        ("own-320x200-deferred-runs.gif", 320, 200, "runs", dict(defer=True)),
        ("own-320x200-clear-often.gif", 320, 200, "noise", dict(clear_every=97)),
        ("own-320x200-double-clear.gif", 320, 200, "runs", dict(clear_every=300,
                                                                double_clear=True)),
        ("own-320x200-no-first-clear.gif", 320, 200, "bands", dict(initial_clear=False)),
        ("own-320x200-blocks-of-1.gif", 320, 200, "runs", dict(block_size=1)),
        ("own-320x200-blocks-of-17.gif", 320, 200, "noise", dict(block_size=17)),
        ("own-320x200-flat.gif", 320, 200, "flat", {}),
        ("own-1x1.gif", 1, 1, "noise", {}),
        ("own-1x7.gif", 1, 7, "noise", {}),
        ("own-320x1.gif", 320, 1, "noise", {}),
        ("own-320x300-taller.gif", 320, 300, "bands", {}),
        ("own-320x400.gif", 320, 400, "runs", dict(extensions=(GCE,))),
        ("own-640x400.gif", 640, 400, "runs", {}),
        ("own-640x400-interlaced.gif", 640, 400, "bands", dict(interlace=True)),
        ("own-360x480.gif", 360, 480, "runs", {}),
        ("own-322x10.gif", 322, 10, "noise", {}),
        ("own-code-size-7.gif", 320, 200, "bands", dict(min_code_size=7)),
    ]
    for name, w, h, kind, opts in own:
        pixels = picture(w, h, kind)
        data = build_gif(w, h, pixels, **opts)
        decodable = opts.get("min_code_size", 8) == 8 and (opts.get("gct", True) or
                                                            opts.get("lct", False))
        keep(name, data, pixels if decodable else None)

    # Pillow's own encoder: 256 colours at every size it writes, and fewer colours
    # (minimum code sizes 2 to 7), with and without interlacing.
    for bits in range(1, 9):
        entries = 1 << bits
        im = Image.frombytes("P", (320, 200), bytes((x * 7 + y) % entries
                                                    for y in range(200) for x in range(320)))
        pal = palette_bytes(bits, entries)
        im.putpalette(pal + bytes(768 - len(pal)))
        for interlace in (False, True):
            buf = io.BytesIO()
            im.save(buf, "GIF", interlace=interlace, optimize=False,
                    palette=pal if entries < 256 else None)
            keep(f"pil-{bits}bit{'-interlaced' if interlace else ''}.gif", buf.getvalue())
    im = Image.frombytes("P", (320, 240), picture(320, 240, "noise", 11))
    im.putpalette(palette_bytes(11))
    buf = io.BytesIO()
    im.save(buf, "GIF", interlace=False, optimize=False, comment=b"a comment", duration=40,
            loop=0)
    keep("pil-gce-comment-app.gif", buf.getvalue())

    # Other encoders, when installed: their output is whatever they decide.
    tools_dir = os.path.join(outdir, "tmp")
    os.makedirs(tools_dir, exist_ok=True)
    src = os.path.join(tools_dir, "src.png")
    Image.frombytes("RGB", (320, 200), bytes(
        v for y in range(200) for x in range(320)
        for v in ((x * 255) // 319, (y * 255) // 199, ((x ^ y) * 3) & 0xFF))).save(src)
    runs = []
    if shutil.which("gifsicle"):
        base = os.path.join(outdir, "own-320x200-noise.gif")
        runs += [("gifsicle-interlaced.gif", ["gifsicle", "--interlace", base]),
                 ("gifsicle-optimised.gif", ["gifsicle", "-O3", base])]
    if shutil.which("convert") and subprocess.run(["convert", "-version"],
                                                  capture_output=True).returncode == 0:
        runs += [("magick.gif", ["convert", src, "-colors", "256", "gif:-"]),
                 ("magick-interlaced.gif", ["convert", src, "-colors", "256", "-interlace",
                                            "GIF", "gif:-"]),
                 ("magick-16.gif", ["convert", src, "-colors", "16", "gif:-"])]
    if shutil.which("ffmpeg"):
        runs += [("ffmpeg.gif", ["ffmpeg", "-v", "error", "-i", src, "-vf",
                                 "split[a][b];[a]palettegen=max_colors=256:reserve_transparent=0"
                                 "[p];[b][p]paletteuse", "-f", "gif", "-"])]
    if shutil.which("gif2rgb"):
        rgb = os.path.join(tools_dir, "src.rgb")
        with open(rgb, "wb") as f:
            f.write(Image.open(src).convert("RGB").tobytes())
        # giflib's encoder: one interleaved RGB file, a table of 2^8 colours.
        runs += [("giflib-gif2rgb.gif", ["gif2rgb", "-1", "-c", "8", "-s", "320", "200", rgb])]
    for name, cmd in runs:
        res = subprocess.run(cmd, capture_output=True)
        if res.returncode == 0 and res.stdout[:3] == b"GIF":
            keep(name, res.stdout)
    shutil.rmtree(tools_dir)
    with open(os.path.join(outdir, "LIST"), "w") as f:
        f.write("".join(os.path.join(outdir, n) + "\n" for n in made))


def walk(data):
    """The file's structure up to its first image, as the GIF format lays it out."""
    facts = {"signature": data[0:3].decode("latin-1"), "version": data[3:6].decode("latin-1")}
    facts["size"] = len(data)
    if len(data) < 13:
        facts["end"] = "truncated"
        return facts
    flags = data[10]
    gct = 2 << (flags & 7) if flags & 0x80 else 0
    facts["gct_entries"] = gct
    pos = 13 + 3 * gct
    labels = []
    while True:
        if pos >= len(data):
            facts["end"] = "truncated"
            break
        b = data[pos]
        if b == 0x21:
            if pos + 1 >= len(data):
                facts["end"] = "truncated"
                break
            labels.append(data[pos + 1])
            pos += 2
            while pos < len(data) and data[pos] != 0:
                pos += data[pos] + 1
            pos += 1
        elif b == 0x3B:
            facts["end"] = "trailer"
            facts["after_trailer"] = len(data) - pos - 1
            break
        elif b == 0x2C:
            if pos + 10 > len(data):
                facts["end"] = "truncated"
                break
            _, _, w, h, f = struct.unpack("<HHHHB", data[pos + 1:pos + 10])
            lct = 2 << (f & 7) if f & 0x80 else 0
            code_pos = pos + 10 + 3 * lct
            if code_pos + 1 >= len(data):
                facts["end"] = "truncated"
                break
            facts.update(end="image", width=w, height=h, interlace=int(bool(f & 0x40)),
                         lct_entries=lct, min_code_size=data[code_pos], data_pos=code_pos + 1)
            table_pos = pos + 10 if lct else 13
            facts["table"] = data[table_pos:table_pos + 3 * (lct or gct)]
            break
        else:
            facts["stray"] = 1
            pos += 1
    facts["labels"] = ",".join(f"{x:02x}" for x in labels)
    # Whether the data sub-blocks run on to their terminator inside the file.
    if facts.get("end") == "image":
        p = facts["data_pos"]
        while p < len(data) and data[p] != 0:
            p += data[p] + 1
        facts["data_complete"] = int(p < len(data) - 1)
    return facts


def describe(listfile, outdir):
    os.makedirs(outdir, exist_ok=True)
    with open(listfile) as f:
        names = [line.rstrip("\n") for line in f if line.strip()]
    for n, name in enumerate(names):
        with open(name, "rb") as f:
            data = f.read()
        facts = walk(data)
        table = facts.pop("table", None)
        pillow_raw = None
        try:
            im = Image.open(io.BytesIO(data))
            tile = im.tile[0] if im.tile else None
            im.load()
            # Pillow reads a table of greys (i, i, i) as mode L: the grey is the index.
            greys = bytes(v for i in range(256) for v in (i, i, i))
            if im.mode == "L" and table == greys:
                im.mode = "P"
            if im.mode != "P" or tile is None:
                raise ValueError(f"mode {im.mode}")
            x0, y0, x1, y1 = tile[1]
            frame = im.crop((x0, y0, x1, y1))
            if (frame.width, frame.height) != (facts.get("width"), facts.get("height")):
                raise ValueError("frame outside the screen")
            pillow_raw = frame.tobytes()
            facts["pillow"] = "ok"
        except Exception as e:  # any refusal by Pillow
            facts["pillow"] = "error " + type(e).__name__
        g = giflib_indices(name)
        giflib_raw = None
        if g is not None and (g[0], g[1]) == (facts.get("width"), facts.get("height")):
            giflib_raw = g[2]
            if facts.get("interlace"):  # giflib's rows come in stored order
                w, h = g[0], g[1]
                shown = [b""] * h
                for i, r in enumerate(interlace_order(h)):
                    shown[r] = giflib_raw[i * w:(i + 1) * w]
                giflib_raw = b"".join(shown)
        facts["giflib"] = "ok" if giflib_raw is not None else "error"
        if pillow_raw is not None and giflib_raw is not None:
            facts["agree"] = int(pillow_raw == giflib_raw)
        # The reference: Pillow's decode, else giflib's.
        reference = pillow_raw if pillow_raw is not None else giflib_raw
        if reference is not None:
            with open(os.path.join(outdir, f"{n}.raw"), "wb") as f:
                f.write(reference)
        if table is not None and len(table) == 768:
            with open(os.path.join(outdir, f"{n}.pal"), "wb") as f:
                f.write(table)
        with open(os.path.join(outdir, f"{n}.txt"), "w") as f:
            f.write(f"file={name}\n")
            for k, v in facts.items():
                f.write(f"{k}={v}\n")


if __name__ == "__main__":
    if sys.argv[1] == "generate":
        generate(sys.argv[2])
    elif sys.argv[1] == "describe":
        describe(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)
