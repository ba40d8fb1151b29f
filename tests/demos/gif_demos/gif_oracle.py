#!/usr/bin/python3
"""Pictures for the picture demos' tests, decoded by Pillow, written as binary PPM.

  frame PNG OUT.ppm      a captured frame as it is
  dac GIF OUT.ppm        the GIF's pixels through its palette as the DAC shows them:
                         each 8-bit component c becomes the 6-bit value v = c >> 2,
                         shown as the 8-bit v << 2 | v >> 4
  palette GIF OUT.pal    the 256 entries as 6-bit values, 768 bytes
  halves GIF OUT.ppm     the 320x51 strip of two half-size copies of the picture's
                         top 102 lines: on the left each 2x2 block's mean colour
                         (sums in 8 bits, rounded down) matched in the palette by
                         nearest colour, on the right each block's top-left pixel
                         (lines below the picture read as colour 0)
  white GIF OUT.txt      the index of the palette entry nearest to white (63, 63, 63)
"""

import sys

from PIL import Image


def six_bit_palette(im):
    pal = list(im.getpalette() or [])
    pal += [0] * (768 - len(pal))
    return [c >> 2 for c in pal[:768]]


def shown(v):
    return v << 2 | v >> 4


def write_ppm(path, width, height, rgb):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(rgb))


def gif_indices(path):
    im = Image.open(path)
    if im.mode != "P":
        raise SystemExit("not a palette picture: " + path)
    return im, im.load()


def nearest(pal, r, g, b):
    # City-block distance; an equal distance replaces the earlier find, and the
    # first exact match ends the search.
    best, found = 255, 0
    for i in range(256):
        d = abs(pal[3 * i] - r) + abs(pal[3 * i + 1] - g) + abs(pal[3 * i + 2] - b)
        if d <= best:
            best, found = d, i
            if d == 0:
                break
    return found


def main(argv):
    command, src, out = argv[1], argv[2], argv[3]
    if command == "frame":
        im = Image.open(src).convert("RGB")
        write_ppm(out, im.size[0], im.size[1], im.tobytes())
    elif command == "dac":
        im, _ = gif_indices(src)
        im.putpalette([shown(v) for v in six_bit_palette(im)])
        write_ppm(out, im.size[0], im.size[1], im.convert("RGB").tobytes())
    elif command == "palette":
        im, _ = gif_indices(src)
        with open(out, "wb") as f:
            f.write(bytes(six_bit_palette(im)))
    elif command == "halves":
        im, px = gif_indices(src)
        pal = six_bit_palette(im)
        w, h = im.size

        def at(x, y):
            return px[x, y] if y < h else 0

        rgb = bytearray(320 * 51 * 3)

        def put(x, y, i):
            rgb[3 * (y * 320 + x):3 * (y * 320 + x) + 3] = bytes(shown(c) for c in pal[3 * i:3 * i + 3])

        for x in range(160):
            for y in range(51):
                p = [at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                     at(2 * x + 1, 2 * y + 1)]
                mean = [(sum(pal[3 * i + k] for i in p) & 255) >> 2 for k in range(3)]
                put(x, y, nearest(pal, *mean))
                put(x + 160, y, p[0])
        write_ppm(out, 320, 51, rgb)
    elif command == "white":
        im, _ = gif_indices(src)
        with open(out, "w") as f:
            f.write("%d\n" % nearest(six_bit_palette(im), 63, 63, 63))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
