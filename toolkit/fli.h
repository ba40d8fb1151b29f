// Unit fli: FLI (AF11h) and FLC (AF12h) animations played frame by frame into
// the active page of an unchained 256-colour mode, their colours into the DAC
// or into the caller's palette. Playback loops through the ring frame.
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"
#include "platform/runtime/stream.h"
#include "toolkit/palette.h"

// Bits of FliFile::Flags.
inline constexpr uint8_t FliError = 1;           // open failed, stream error, unknown chunk
inline constexpr uint8_t FliPaletteChanged = 2;  // the frame held a colour chunk
inline constexpr uint8_t FliPictureChanged = 4;  // the frame held a picture chunk

// Size of the block that holds one frame's body (or, for frames of 64 KB or
// more, one chunk's data), taken from the heap for every FliPlayFrame.
inline constexpr uint16_t FliFrameBufferSize = 65535;

struct FliFile {
  platform::runtime::ShortString FileName;  // set only when the open succeeds
  uint16_t Frames = 0;                      // from the header; the ring frame not counted
  uint16_t Speed = 0;                       // milliseconds between frames
  uint16_t CurrentFrame = 0;                // the frame played last; 0 before the first
  uint8_t Flags = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  platform::runtime::Stream Stream;
};

// Opens Name read-only through F.Stream with a BufSize-byte buffer and reads
// the header. Success leaves Flags = 0; anything else Flags = FliError.
void FliOpen(FliFile& F, const platform::runtime::ShortString& Name, uint16_t BufSize);
// Why the last FliOpen failed.
enum class FliProblem : uint8_t {
  None,
  OpenFailed,  // DOS refused the open: DosError
  EmptyFile,   // the file holds no bytes
  EndsEarly,   // shorter than the file header
  NotFli,      // neither the FLI nor the FLC magic number: Magic
  ReadFailed,  // a seek or read of the header failed
};

struct FliOpenReport {
  FliProblem Problem = FliProblem::None;
  uint16_t DosError = 0;
  uint16_t Magic = 0;  // the number found at offset 4
};

// Set by every FliOpen.
extern FliOpenReport FliReport;

// The problem in a few words, e.g. "not an FLI or FLC animation"; empty for None.
platform::runtime::ShortString FliProblemText(const FliOpenReport& Report);

// Plays the next frame. Pal is nil for colours straight into the DAC, or the
// palette record (6-bit values) that receives them instead.
void FliPlayFrame(FliFile& F, RgbPalette* Pal);
// Closes the stream and gives its buffer back; also after a failed open.
void FliClose(FliFile& F);
