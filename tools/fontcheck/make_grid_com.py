#!/usr/bin/python3
"""Writes grid16.com, grid14.com and grid8.com: tiny DOS programs that set text
mode 3, load the ROM font of 16, 14 or 8 lines, and show all 256 character
codes with attribute 07h in a 16x16 grid, then wait for a key. grid13.com does
the same in graphics mode 13h, where the BIOS draws the 8x8 font itself.

The machine code is written out byte by byte here, so no assembler is needed."""
import struct
import sys
from pathlib import Path

COLUMNS = 80
FIRST_ROW, FIRST_COLUMN = 1, 8   # where code 00h goes
COLUMN_STEP = 4                   # three blank cells between codes


def row_step(height):
    # 50 lines leave room for a blank line between the grid's rows.
    return 2 if height == 8 else 1


def cell(code, height):
    row = FIRST_ROW + (code >> 4) * row_step(height)
    column = FIRST_COLUMN + (code & 15) * COLUMN_STEP
    return row, column


# Mode 13h: 40x25 cells of 8x8 pixels; a blank cell between codes.
GRAPHICS_FIRST_ROW, GRAPHICS_FIRST_COLUMN, GRAPHICS_COLUMN_STEP = 1, 4, 2


def graphics_cell(code):
    return GRAPHICS_FIRST_ROW + (code >> 4), GRAPHICS_FIRST_COLUMN + (code & 15) * GRAPHICS_COLUMN_STEP


def graphics_program():
    code = bytearray()
    code += b"\xB8\x13\x00"          # mov ax,0013h   ; 320x200, 256 colours
    code += b"\xCD\x10"              # int 10h
    for c in range(256):
        row, column = graphics_cell(c)
        code += b"\xB4\x02"          # mov ah,02h     ; cursor position
        code += b"\xB7\x00"          # mov bh,0       ; page 0
        code += b"\xBA" + bytes([column, row])  # mov dx,row:column
        code += b"\xCD\x10"          # int 10h
        code += b"\xB8" + bytes([c, 0x09])      # mov ax,09xxh   ; write character c
        code += b"\xBB\x0F\x00"      # mov bx,000Fh   ; page 0, colour 15
        code += b"\xB9\x01\x00"      # mov cx,1       ; once
        code += b"\xCD\x10"          # int 10h
    code += b"\xB4\x00"              # mov ah,00h     ; wait for a key
    code += b"\xCD\x16"              # int 16h
    code += b"\xB8\x03\x00"          # mov ax,0003h   ; back to text
    code += b"\xCD\x10"              # int 10h
    code += b"\xCD\x20"              # int 20h        ; exit
    return bytes(code)


def program(height):
    code = bytearray()
    code += b"\xB8\x03\x00"          # mov ax,0003h   ; 80x25 colour text
    code += b"\xCD\x10"              # int 10h
    if height == 14:
        code += b"\xB8\x11\x11"      # mov ax,1111h   ; load the 8x14 ROM font
    elif height == 8:
        code += b"\xB8\x12\x11"      # mov ax,1112h   ; load the 8x8 ROM font
    if height != 16:
        code += b"\xB3\x00"          # mov bl,0       ; into font block 0
        code += b"\xCD\x10"          # int 10h
    code += b"\xB4\x01"              # mov ah,01h     ; cursor shape:
    code += b"\xB9\x00\x20"          # mov cx,2000h   ; hidden
    code += b"\xCD\x10"              # int 10h
    code += b"\xB8\x00\xB8"          # mov ax,0B800h
    code += b"\x8E\xC0"              # mov es,ax
    for c in range(256):
        row, column = cell(c, height)
        offset = (row * COLUMNS + column) * 2
        # mov word [es:offset], 07xxh  (character c, light grey on black)
        code += b"\x26\xC7\x06" + struct.pack("<HH", offset, 0x0700 | c)
    code += b"\xB4\x00"              # mov ah,00h     ; wait for a key
    code += b"\xCD\x16"              # int 16h
    code += b"\xB8\x03\x00"          # mov ax,0003h   ; back to the usual screen
    code += b"\xCD\x10"              # int 10h
    code += b"\xCD\x20"              # int 20h        ; exit
    return bytes(code)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    for height in (16, 14, 8):
        (out / f"grid{height}.com").write_bytes(program(height))
    (out / "grid13.com").write_bytes(graphics_program())


if __name__ == "__main__":
    main()
