#!/usr/bin/python3
"""Reads the 256 glyphs off a screenshot of a grid program (make_grid_com.py)
and writes them as rom<height>.bin: 256 glyphs of <height> bytes, one byte per
row, bit 7 the leftmost pixel. Usage: extract_glyphs.py screen.png height out.bin

Text mode cells are 9 dots wide; the 9th column is left out. Height 13 reads
grid13.com's mode 13h screen (8x8 cells on 320x200) into an 8-line font. The
screenshot may be scaled by a whole factor in each direction (found from its
size)."""
import sys
from PIL import Image

import make_grid_com as grid

LINE_DRAWING = range(0xC0, 0xE0)  # the codes whose 9th column repeats the 8th


def main():
    path, height, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if height == 13:  # mode 13h
        CELL_WIDTH, SCREEN_WIDTH, SCREEN_LINES, height = 8, 320, 200, 8
        cell = grid.graphics_cell
    else:
        CELL_WIDTH, SCREEN_WIDTH, SCREEN_LINES = 9, 720, 400
        cell = lambda code: grid.cell(code, height)
    image = Image.open(path).convert("L")
    sx, sy = image.width // SCREEN_WIDTH, image.height // SCREEN_LINES
    if sx < 1 or sy < 1 or image.width % SCREEN_WIDTH or image.height % SCREEN_LINES:
        sys.exit(f"{path}: {image.width}x{image.height} is not a scaled 720x400 screen")
    lit = lambda x, y: image.getpixel((x * sx, y * sy)) > 64
    glyphs = bytearray()
    for code in range(256):
        row, column = cell(code)
        x0, y0 = column * CELL_WIDTH, row * height
        for r in range(height):
            byte = 0
            for c in range(8):
                byte |= lit(x0 + c, y0 + r) << (7 - c)
            glyphs.append(byte)
            if CELL_WIDTH == 8:
                continue
            ninth = lit(x0 + 8, y0 + r)
            expected = bool(byte & 1) if code in LINE_DRAWING else False
            if ninth != expected:
                sys.exit(f"{path}: code {code:02X}h row {r}: 9th column is not as expected;"
                         " the grid is not where it should be")
        # A scaled screenshot must repeat each dot exactly.
        for y in range(y0 * sy, (y0 + height) * sy):
            for x in range(x0 * sx, (x0 + CELL_WIDTH) * sx):
                if (image.getpixel((x, y)) > 64) != lit(x // sx, y // sy):
                    sys.exit(f"{path}: dot at {x},{y} differs from its scaled cell")
    # The grid's gaps must be dark: nothing drawn outside the cells.
    cells = {cell(c) for c in range(256)}
    for y in range(0, SCREEN_LINES // height * height):
        for x in range(SCREEN_WIDTH):
            if (y // height, x // CELL_WIDTH) not in cells and lit(x, y):
                sys.exit(f"{path}: a dot at {x},{y} lies outside the grid")
    with open(out, "wb") as f:
        f.write(glyphs)


if __name__ == "__main__":
    main()
