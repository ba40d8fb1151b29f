#!/usr/bin/env python3
"""Writes the large-picture GIF seeds of gif_large_fuzz into a folder: the line
widths the modes and free sizes set (256 to 1024 pixels), plain and interlaced,
as tall as 640x480 pixels allow, LZW-coded so they stay a few KB."""
import struct
import sys
from pathlib import Path


def lzw(pixels):
    """GIF LZW of 8-bit pixels, minimum code size 8, codes of up to 12 bits."""
    clear, end = 256, 257
    table = {bytes([i]): i for i in range(256)}
    next_code, size = 258, 9
    out, acc, nbits = bytearray(), 0, 0

    def put(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    put(clear)
    run = b""
    for p in pixels:
        longer = run + bytes([p])
        if longer in table:
            run = longer
            continue
        put(table[run])
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            # The decoder widens its codes once the table reaches the next power of 2.
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            table = {bytes([i]): i for i in range(256)}
            next_code, size = 258, 9
        run = bytes([p])
    put(table[run])
    put(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(width, height, interlaced, background):
    # Bands of colour with a diagonal, so rows differ and the code grows past 9 bits.
    pixels = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            pixels[y * width + x] = ((y // 16) * 17 + (x // 32) * 3 + (x == y)) & 0xFF
    palette = bytes(c for i in range(256) for c in (i, 255 - i, (i * 7) & 0xFF))
    data = lzw(pixels)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, background, 0) + palette
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
    return head + image + b"\x08" + blocks + b"\x00\x3b"


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    # Heights as tall as 640x480 pixels allow; the background byte picks the first row.
    for width, height, background in [(256, 1024, 0), (360, 480, 0), (512, 600, 2), (640, 400, 0),
                                      (640, 480, 16), (720, 400, 0), (1024, 300, 0)]:
        for interlaced in (False, True):
            name = f"large-{width}x{height}{'-i' if interlaced else ''}.gif"
            (folder / name).write_bytes(gif(width, height, interlaced, background))


if __name__ == "__main__":
    main()
