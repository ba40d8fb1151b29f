// The fli unit's chunk decoders: colour packets into the DAC or the caller's
// palette record, picture chunks into the planes of the active page. The file
// and frame walk that hands them their chunks is fli.cpp's.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/runtime/stream.h"
#include "toolkit/palette.h"

namespace fli_chunks {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}

// One chunk's data: in FrameBuffer (from `at` to `end`), or still in the
// stream (`left` bytes of it). A decoder that reaches the chunk's end stops at
// its next packet or line; a read inside a packet past the end gives zeros.
// In the stream a failed read is the end too: a chunk that claims more bytes
// than the file holds would otherwise go on with zeros for up to 4 GB.
struct ChunkSource {
  bool in_stream;
  platform::runtime::Stream* stream;
  platform::FarPtr buffer;
  uint32_t at;
  uint32_t end;
  uint32_t left;
};

// What the picture chunks need of the animation and the screen.
struct FrameGeometry {
  uint16_t width;  // of the animation
  uint16_t height;
  uint16_t row_bytes;  // of the screen's lines, in each plane
};

// Decodes one chunk of the given type; returns the flag bits of FliFile::Flags
// it sets: FliPaletteChanged or FliPictureChanged, FliError for an unknown type.
uint8_t DecodeChunk(uint16_t type, ChunkSource& src, RgbPalette* Pal, const FrameGeometry& g);

}  // namespace fli_chunks
