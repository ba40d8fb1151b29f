// Unit gif: GIF pictures (87a and 89a, 256 colours, as wide as the mode's line)
// decoded straight into planar video memory, read through a 64000-byte window
// onto the file.
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"
#include "toolkit/palette.h"

// Size of the input buffer and the byte count of every disk read.
extern uint16_t InputBufferSize;
// 0 while all is well; -1 once an open, seek or read failed or the end of the
// file was reached. Sticky until the next OpenInput.
extern int16_t InputError;

void OpenInput(const platform::runtime::ShortString& Name);
uint8_t ReadInputByte();
void ReadInputBlock(void* Dest, uint16_t Count);
void SeekInput(int32_t Pos);
void CloseInput();

// Results of LoadGif.
inline constexpr uint8_t kGifOk = 0;
inline constexpr uint8_t kGifReadError = 1;    // open or read failed, or the file ended early
inline constexpr uint8_t kGifNoPicture = 2;    // no image, no colour table, or a bad code
inline constexpr uint8_t kGifNotGif = 3;       // no "GIF" signature
inline constexpr uint8_t kGifUnsupported = 4;  // version, extension, code size, width, colours

// Decodes the first image of the file into video memory from screen Row on
// (rows counted from A000h:0000, interlaced rows put in their places; rows
// that would leave the CPU window onto video memory are dropped), and hands
// its colour table back in Palette as 6-bit values. The picture must be as wide
// as ScreenState.LineWidth (and at most 1024 pixels) with a 256-entry table.
uint8_t LoadGif(const platform::runtime::ShortString& Name, uint16_t Row, RgbPalette& Palette);
