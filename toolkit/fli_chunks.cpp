#include "toolkit/fli_chunks.h"

#include <algorithm>
#include <array>

#include "platform/core/bus.h"
#include "toolkit/fli.h"
#include "toolkit/modes.h"
#include "toolkit/vga_ports.h"

using platform::FarPtr;
using platform::Out;
using platform::OutW;
using platform::ReadMem8;
using platform::WriteMem8;
using namespace vga_port;

namespace fli_chunks {

namespace {

constexpr uint16_t kCopyPixels = 64000;

// Chunk types, by the names the format gives them.
constexpr uint16_t kColor256 = 4;
constexpr uint16_t kDeltaFlc = 7;
constexpr uint16_t kColor64 = 11;
constexpr uint16_t kDeltaFli = 12;
constexpr uint16_t kBlack = 13;
constexpr uint16_t kByteRun = 15;
constexpr uint16_t kCopy = 16;

bool Exhausted(const ChunkSource& src) { return src.in_stream ? src.left == 0 : src.at >= src.end; }

uint8_t NextByte(ChunkSource& src) {
  uint8_t b = 0;
  if (src.in_stream) {
    if (src.left == 0) return 0;
    src.stream->Read(&b, 1);
    src.left = src.stream->status() == 0 ? src.left - 1 : 0;
  } else if (src.at < src.end) {
    b = ReadMem8(src.buffer + src.at);
    ++src.at;
  }
  return b;
}

uint16_t NextWord(ChunkSource& src) {
  const uint8_t low = NextByte(src);
  return static_cast<uint16_t>(low | (NextByte(src) << 8));
}

// The next `count` pixel bytes: where they lie in memory and how many of them
// the chunk holds; in stream form they are first read into FrameBuffer.
struct PixelBytes {
  FarPtr from;
  uint16_t count;
};

PixelBytes Fetch(ChunkSource& src, uint16_t count) {
  if (src.in_stream) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(count, src.left));
    src.stream->Read(src.buffer, n);
    src.left = src.stream->status() == 0 ? src.left - n : 0;
    return {src.buffer, n};
  }
  const uint32_t n = src.at < src.end ? std::min<uint32_t>(count, src.end - src.at) : 0;
  const PixelBytes bytes{src.buffer + src.at, static_cast<uint16_t>(n)};
  src.at += n;
  return bytes;
}

// The write position in the active page. Stores at or past the page's end
// (its bytes per plane) are dropped, so a picture taller than the page never
// wraps around in the segment or reaches the next page.
struct PagePosition {
  uint16_t segment;
  uint32_t limit;
  uint32_t offset;
  uint8_t plane_bit;
};

PagePosition ActivePagePosition(uint16_t row_bytes) {
  const uint32_t bytes = uint32_t{row_bytes} * ScreenState.PageHeight;
  return {ScreenState.ActiveSegment, std::min<uint32_t>(bytes, 0x10000), 0, 1};
}

void StartLine(PagePosition& at, uint64_t line, uint16_t row_bytes) {
  at.offset = static_cast<uint32_t>(std::min<uint64_t>(line * row_bytes, 0xFFFF0000u));
  at.plane_bit = 1;
}

void Advance(PagePosition& at) {
  at.plane_bit = static_cast<uint8_t>(at.plane_bit << 1);
  if (at.plane_bit == 16) {
    at.plane_bit = 1;
    ++at.offset;
  }
}

// Map Mask already selected at port 3C4h: the mask goes to 3C5h, then the byte.
void StorePixel(PagePosition& at, uint8_t value) {
  if (at.offset < at.limit) {
    Out(kSequencerData, at.plane_bit);
    WriteMem8(FarPtr{at.segment, static_cast<uint16_t>(at.offset)}, value);
  }
  Advance(at);
}

void StoreBytes(PagePosition& at, const PixelBytes& bytes, uint16_t count) {
  // A packet's bytes are read from FrameBuffer in one run (at most 254 of them);
  // those the chunk lacks are 0.
  std::array<uint8_t, 256> pixels;
  for (uint16_t done = 0; done < count;) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(count - done, pixels.size()));
    const uint16_t have = bytes.count > done ? std::min<uint16_t>(n, bytes.count - done) : 0;
    platform::ReadMemBlock(bytes.from + done, pixels.data(), have);
    std::fill(pixels.begin() + have, pixels.begin() + n, 0);
    for (uint16_t i = 0; i < n; ++i) StorePixel(at, pixels[i]);
    done = static_cast<uint16_t>(done + n);
  }
}

void SkipPixels(PagePosition& at, uint8_t n) {
  at.offset += n / 4;
  at.plane_bit = static_cast<uint8_t>(at.plane_bit << (n % 4));
  if (at.plane_bit > 15) {
    ++at.offset;
    at.plane_bit = static_cast<uint8_t>(at.plane_bit >> 4);
  }
}

void SelectMapMask() { Out(kSequencer, kSeqMapMask); }

// Colour packets; `shift` turns the file's components into 6-bit DAC values.
void DecodeColours(ChunkSource& src, RgbPalette* Pal, uint8_t shift) {
  const uint16_t packets = NextWord(src);
  uint16_t index = 0;
  for (uint16_t p = 0; p < packets && !Exhausted(src); ++p) {
    index = static_cast<uint16_t>(index + NextByte(src));
    uint16_t count = NextByte(src);
    if (count == 0) count = 256;
    if (Pal == nullptr) Out(kDacWriteIndex, static_cast<uint8_t>(index));
    for (uint16_t entry = 0; entry < count; ++entry) {
      const uint8_t red = static_cast<uint8_t>(NextByte(src) >> shift);
      const uint8_t green = static_cast<uint8_t>(NextByte(src) >> shift);
      const uint8_t blue = static_cast<uint8_t>(NextByte(src) >> shift);
      if (Pal) {
        // The record ends at entry 255; the DAC's own index wraps round instead.
        if (index + entry < 256) (*Pal)[index + entry] = RgbColor{red, green, blue};
      } else {
        Out(kDacData, red);
        Out(kDacData, green);
        Out(kDacData, blue);
      }
    }
    index = static_cast<uint16_t>(index + count);
  }
}

// FLI line delta: positive sizes are literal pixels, negative ones a run.
void DecodeByteDelta(ChunkSource& src, uint16_t row_bytes) {
  const uint16_t first_line = NextWord(src);
  const uint16_t lines = NextWord(src);
  PagePosition at = ActivePagePosition(row_bytes);
  SelectMapMask();
  for (uint32_t k = 0; k < lines && !Exhausted(src); ++k) {
    StartLine(at, uint64_t{first_line} + k, row_bytes);
    const uint8_t packets = NextByte(src);
    for (uint8_t p = 0; p < packets && !Exhausted(src); ++p) {
      SkipPixels(at, NextByte(src));
      const auto size = static_cast<int8_t>(NextByte(src));
      if (size > 0) {
        const auto n = static_cast<uint16_t>(size);
        StoreBytes(at, Fetch(src, n), n);
      } else if (size < 0) {
        const uint8_t v = NextByte(src);
        for (int i = 0; i < -size; ++i) StorePixel(at, v);
      }
    }
  }
}

// Word 10xxxxxxxxxxxxxx of a word delta: its low byte is the last pixel of the
// current line of an odd-width animation, `width` pixels wide.
void StoreLastPixel(PagePosition& at, uint64_t line, uint16_t row_bytes, uint16_t width,
                    uint8_t value) {
  if (width == 0) return;
  const uint16_t x = static_cast<uint16_t>(width - 1);
  StartLine(at, line, row_bytes);
  at.offset = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{at.offset} + x / 4, 0xFFFF0000u));
  at.plane_bit = static_cast<uint8_t>(1 << (x % 4));
  StorePixel(at, value);
}

// FLC word delta: words with bits 15-14 of 11 skip lines, of 10 set a line's
// last pixel, otherwise count the line's packets; sizes count pixel pairs.
void DecodeWordDelta(ChunkSource& src, uint16_t row_bytes, uint16_t width) {
  const uint16_t lines = NextWord(src);
  PagePosition at = ActivePagePosition(row_bytes);
  SelectMapMask();
  uint64_t line = 0;
  uint16_t decoded = 0;
  while (decoded < lines && !Exhausted(src)) {
    const uint16_t w = NextWord(src);
    if ((w & 0xC000) == 0xC000) {
      line += 0x10000u - w;  // -W, W taken as a signed word
      continue;
    }
    if ((w & 0xC000) == 0x8000) {
      StoreLastPixel(at, line, row_bytes, width, static_cast<uint8_t>(w));
      continue;
    }
    StartLine(at, line, row_bytes);
    for (uint16_t p = 0; p < w && !Exhausted(src); ++p) {
      SkipPixels(at, NextByte(src));
      const auto size = static_cast<int8_t>(NextByte(src));
      if (size > 0) {
        const auto n = static_cast<uint16_t>(2 * size);
        StoreBytes(at, Fetch(src, n), n);
      } else if (size < 0) {
        const uint8_t first = NextByte(src);
        const uint8_t second = NextByte(src);
        for (int i = 0; i < -size; ++i) {
          StorePixel(at, first);
          StorePixel(at, second);
        }
      }
    }
    ++line;
    ++decoded;
  }
}

// Byte run: positive sizes are a run, negative ones literal pixels.
void DecodeByteRun(ChunkSource& src, uint16_t height, uint16_t row_bytes) {
  PagePosition at = ActivePagePosition(row_bytes);
  SelectMapMask();
  for (uint16_t y = 0; y < height && !Exhausted(src); ++y) {
    StartLine(at, y, row_bytes);
    const uint8_t packets = NextByte(src);
    for (uint8_t p = 0; p < packets && !Exhausted(src); ++p) {
      const auto size = static_cast<int8_t>(NextByte(src));
      if (size > 0) {
        const uint8_t v = NextByte(src);
        for (int i = 0; i < size; ++i) StorePixel(at, v);
      } else if (size < 0) {
        const auto n = static_cast<uint16_t>(-size);
        StoreBytes(at, Fetch(src, n), n);
      } else {
        NextByte(src);
      }
    }
  }
}

void DecodeBlack(const FrameGeometry& g) {
  SetPlaneMask(0x0F);
  const auto bytes = static_cast<uint16_t>((g.width / 4) * g.height);
  const PagePosition at = ActivePagePosition(g.row_bytes);
  platform::FillMem8(FarPtr{at.segment, 0}, std::min<uint32_t>(bytes, at.limit), 0);
}

// The first 64000 bytes one after another, plane by plane, whatever the line
// width: a 320x200 picture on 320-pixel lines.
void DecodeCopy(ChunkSource& src, uint16_t row_bytes) {
  OutW(kSequencer, 0x0102);  // Map Mask selected and set to plane 0 in one write
  PagePosition at = ActivePagePosition(row_bytes);
  const PixelBytes bytes = Fetch(src, kCopyPixels);
  for (uint16_t k = 0; k < bytes.count; ++k) {
    if (k != 0) Out(kSequencerData, at.plane_bit);
    if (at.offset < at.limit) {
      WriteMem8(FarPtr{at.segment, static_cast<uint16_t>(at.offset)}, ReadMem8(bytes.from + k));
    }
    Advance(at);
  }
}

}  // namespace

uint8_t DecodeChunk(uint16_t type, ChunkSource& src, RgbPalette* Pal, const FrameGeometry& g) {
  switch (type) {
    case kColor256:
      DecodeColours(src, Pal, 2);
      return FliPaletteChanged;
    case kColor64:
      DecodeColours(src, Pal, 0);
      return FliPaletteChanged;
    case kDeltaFli:
      // Too large to be held whole: passed over, as the player has always done.
      if (!src.in_stream) DecodeByteDelta(src, g.row_bytes);
      return FliPictureChanged;
    case kDeltaFlc:
      DecodeWordDelta(src, g.row_bytes, g.width);
      return FliPictureChanged;
    case kBlack:
      DecodeBlack(g);
      return FliPictureChanged;
    case kByteRun:
      DecodeByteRun(src, g.height, g.row_bytes);
      return FliPictureChanged;
    case kCopy:
      DecodeCopy(src, g.row_bytes);
      return FliPictureChanged;
    default:
      return FliError;
  }
}

}  // namespace fli_chunks
