#!/usr/bin/python3
"""Writes the large-picture GIF seeds of gif_large_fuzz into a folder: the line
widths the modes and free sizes set (256 to 1024 pixels), plain and interlaced,
as tall as 640x480 pixels allow, LZW-coded by the GIF tests' encoder."""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "toolkit" / "gif"))
from gif_oracle import lzw_encode, sub_blocks  # noqa: E402


def gif(width, height, interlaced, background):
    # Bands of colour with a diagonal, so rows differ and the code grows past 9 bits.
    pixels = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            pixels[y * width + x] = ((y // 16) * 17 + (x // 32) * 3 + (x == y)) & 0xFF
    palette = bytes(c for i in range(256) for c in (i, 255 - i, (i * 7) & 0xFF))
    blocks = sub_blocks(lzw_encode(pixels))
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, background, 0) + palette
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
    return head + image + b"\x08" + blocks + b"\x3b"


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
