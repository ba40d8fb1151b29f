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

// What LoadGif found wrong, in more detail than its result.
enum class GifProblem : uint8_t {
  None,           // loaded (see GifLoadReport::DataEnded)
  OpenFailed,     // DOS refused the open: DosError
  NoBuffer,       // the heap could not give the input buffer
  EmptyFile,      // the file holds no bytes
  ReadFailed,     // DOS refused a seek or a read: DosError
  EndsEarly,      // the file ends before the picture data begins
  NotGif,         // no "GIF" signature
  Version,        // a version other than 87a or 89a: Version
  Extension,      // an extension label the loader does not know: Label
  NoImage,        // the trailer comes before any image
  CodeSize,       // an LZW minimum code size other than 8: CodeSize
  Width,          // Width differs from LineWidth (or exceeds the row buffer)
  NoColourTable,  // neither a local nor a global colour table
  Colours,        // a colour table of Colours entries, not 256
  BadData,        // an invalid code in the compressed data (the rows were written)
};

struct GifLoadReport {
  GifProblem Problem = GifProblem::None;
  uint16_t DosError = 0;
  char Version[3] = {0, 0, 0};
  uint8_t Label = 0;
  uint8_t CodeSize = 0;
  uint16_t Width = 0;  // of the picture, where the load got as far as its descriptor
  uint16_t Height = 0;
  uint16_t Colours = 0;    // of the colour table used, where the load got to it
  uint16_t LineWidth = 0;  // the mode's, at the load
  bool DataEnded = false;  // the file ended inside the data, before the last row was whole
};

// Set by every LoadGif; plain host stores, so the load's timing is unchanged.
extern GifLoadReport GifReport;

// The problem in a few words, e.g. "64 colours, the loader takes 256"; empty for None.
platform::runtime::ShortString GifProblemText(const GifLoadReport& Report);
// DOS's error code of a failed open in words: "no such file" for 2.
platform::runtime::ShortString DosOpenErrorText(uint16_t DosError);
