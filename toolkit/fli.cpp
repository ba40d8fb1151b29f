#include "toolkit/fli.h"

#include <algorithm>
#include <array>

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "toolkit/modes.h"
#include "toolkit/vga_ports.h"

using platform::FarPtr;
using platform::Out;
using platform::OutW;
using platform::ReadMem8;
using platform::WriteMem8;
using platform::runtime::FreeMem;
using platform::runtime::GetMem;
using platform::runtime::ShortString;
using platform::runtime::Stream;
using namespace vga_port;

namespace {

constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
constexpr uint16_t kFrameMagic = 0xF1FA;
constexpr uint32_t kFirstBlock = 128;  // just past the file header
constexpr uint32_t kBlockHeaderSize = 16;
constexpr uint32_t kChunkHeaderSize = 6;
constexpr uint32_t kWholeReadLimit = 65536;  // frames and chunks below this are read whole
constexpr uint16_t kCopyPixels = 64000;

// Chunk types, by the names the format gives them.
constexpr uint16_t kColor256 = 4;
constexpr uint16_t kDeltaFlc = 7;
constexpr uint16_t kColor64 = 11;
constexpr uint16_t kDeltaFli = 12;
constexpr uint16_t kBlack = 13;
constexpr uint16_t kByteRun = 15;
constexpr uint16_t kCopy = 16;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}

// A position in the file that cannot overflow: far beyond the end a read just fails.
uint32_t FilePosition(uint64_t position) {
  return static_cast<uint32_t>(std::min<uint64_t>(position, 0xFFFFFFFFu));
}

struct BlockHeader {
  uint32_t size;
  uint16_t magic;
  uint16_t chunks;
  uint32_t next;  // file position just past the block
};

// A size below the header's own would point back into the header: it counts as
// an empty block, so a bad file still moves on.
BlockHeader ReadBlockHeader(Stream& stream) {
  uint8_t bytes[kBlockHeaderSize];
  stream.Read(bytes, kBlockHeaderSize);
  BlockHeader h{Le32(bytes), Le16(bytes + 4), Le16(bytes + 6), 0};
  h.size = std::max(h.size, kBlockHeaderSize);
  h.next = FilePosition(uint64_t{stream.Position()} + h.size - kBlockHeaderSize);
  return h;
}

// One chunk's data: in FrameBuffer (from `at` to `end`), or still in the
// stream (`left` bytes of it). A decoder that reaches the chunk's end stops at
// its next packet or line; a read inside a packet past the end gives zeros.
// In the stream a failed read is the end too: a chunk that claims more bytes
// than the file holds would otherwise go on with zeros for up to 4 GB.
struct ChunkSource {
  bool in_stream;
  Stream* stream;
  FarPtr buffer;
  uint32_t at;
  uint32_t end;
  uint32_t left;
};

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

void DecodeBlack(const FliFile& F, uint16_t row_bytes) {
  SetPlaneMask(0x0F);
  const auto bytes = static_cast<uint16_t>((F.Width / 4) * F.Height);
  const PagePosition at = ActivePagePosition(row_bytes);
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

void DecodeChunk(FliFile& F, uint16_t type, ChunkSource& src, RgbPalette* Pal, uint16_t row_bytes) {
  switch (type) {
    case kColor256:
      DecodeColours(src, Pal, 2);
      F.Flags |= FliPaletteChanged;
      break;
    case kColor64:
      DecodeColours(src, Pal, 0);
      F.Flags |= FliPaletteChanged;
      break;
    case kDeltaFli:
      // Too large to be held whole: passed over, as the player has always done.
      if (!src.in_stream) DecodeByteDelta(src, row_bytes);
      F.Flags |= FliPictureChanged;
      break;
    case kDeltaFlc:
      DecodeWordDelta(src, row_bytes, F.Width);
      F.Flags |= FliPictureChanged;
      break;
    case kBlack:
      DecodeBlack(F, row_bytes);
      F.Flags |= FliPictureChanged;
      break;
    case kByteRun:
      DecodeByteRun(src, F.Height, row_bytes);
      F.Flags |= FliPictureChanged;
      break;
    case kCopy:
      DecodeCopy(src, row_bytes);
      F.Flags |= FliPictureChanged;
      break;
    default:
      F.Flags |= FliError;
      break;
  }
}

// Whole-frame mode: the body lies in FrameBuffer; chunk offsets are 16-bit.
// Header bytes past the body read as zeros (an unknown chunk type 0); a chunk
// whose size is below 6 or that runs past the body ends the frame with FliError.
void PlayChunksFromMemory(FliFile& F, const BlockHeader& h, FarPtr buffer, RgbPalette* Pal,
                          uint16_t row_bytes) {
  const uint32_t body = h.size - kBlockHeaderSize;
  uint16_t pos = 0;
  for (uint16_t c = 0; c < h.chunks; ++c) {
    uint8_t header[kChunkHeaderSize];
    for (uint32_t i = 0; i < kChunkHeaderSize; ++i) {
      header[i] = pos + i < body ? ReadMem8(buffer + pos + i) : 0;
    }
    const uint32_t size = Le32(header);
    // A size below the header's would decode the same bytes again and again.
    if (size < kChunkHeaderSize) {
      F.Flags |= FliError;
      return;
    }
    const uint64_t end = uint64_t{pos} + size;
    ChunkSource src{false,
                    &F.Stream,
                    buffer,
                    uint32_t{pos} + kChunkHeaderSize,
                    static_cast<uint32_t>(std::min<uint64_t>(end, body)),
                    0};
    DecodeChunk(F, Le16(header + 4), src, Pal, row_bytes);
    // A chunk that runs past the body is the last: the 16-bit offset would
    // wrap round to chunks already decoded.
    if (end > body) {
      F.Flags |= FliError;
      return;
    }
    pos = static_cast<uint16_t>(end);
  }
}

// Stream mode (frames of 64 KB or more): chunk by chunk; a chunk below 64 KB
// is read into FrameBuffer, a larger one decoded from the stream; a size
// below 6 ends the frame with FliError.
void PlayChunksFromStream(FliFile& F, const BlockHeader& h, FarPtr buffer, RgbPalette* Pal,
                          uint16_t row_bytes) {
  Stream& stream = F.Stream;
  for (uint16_t c = 0; c < h.chunks; ++c) {
    const uint32_t start = stream.Position();
    uint8_t header[kChunkHeaderSize];
    stream.Read(header, kChunkHeaderSize);
    const uint32_t size = Le32(header);
    const uint16_t type = Le16(header + 4);
    if (size < kChunkHeaderSize) {
      F.Flags |= FliError;
      return;
    }
    if (size < kWholeReadLimit) {
      const auto n = static_cast<uint16_t>(size - kChunkHeaderSize);
      stream.Read(buffer, n);
      ChunkSource src{false, &stream, buffer, 0, n, 0};
      DecodeChunk(F, type, src, Pal, row_bytes);
    } else {
      ChunkSource src{true, &stream, buffer, 0, 0, size - kChunkHeaderSize};
      DecodeChunk(F, type, src, Pal, row_bytes);
      stream.Seek(FilePosition(uint64_t{start} + size));
    }
  }
}

}  // namespace

void FliOpen(FliFile& F, const ShortString& Name, uint16_t BufSize) {
  F.Stream.Open(Name, BufSize);
  if (F.Stream.status() != 0) {
    F.Flags = FliError;
    return;
  }
  F.Flags = 0;
  F.FileName = Name;
  uint8_t bytes[10];
  F.Stream.Seek(4);
  F.Stream.Read(bytes, 2);
  const uint16_t magic = Le16(bytes);
  if (magic == kFliMagic || magic == kFlcMagic) {
    F.Stream.Read(bytes, 8);  // frames, width, height, depth (dropped)
    F.Frames = Le16(bytes);
    F.Width = Le16(bytes + 2);
    F.Height = Le16(bytes + 4);
    F.Stream.Seek(16);
    F.Stream.Read(bytes, 2);
    F.Speed = Le16(bytes);
    // 1/70 s into milliseconds in 16-bit arithmetic.
    if (magic == kFliMagic)
      F.Speed = static_cast<uint16_t>(static_cast<uint16_t>(F.Speed * 100) / 7);
  } else {
    F.Flags = FliError;
  }
  F.CurrentFrame = 0;
  if (F.Stream.status() != 0) F.Flags = FliError;
}

void FliPlayFrame(FliFile& F, RgbPalette* Pal) {
  const auto row_bytes = static_cast<uint16_t>(ScreenState.LineWidth / 4);
  FarPtr buffer;
  GetMem(buffer, FliFrameBufferSize);
  F.Flags = 0;
  Stream& stream = F.Stream;
  if (F.CurrentFrame == 0) stream.Seek(kFirstBlock);
  ++F.CurrentFrame;

  BlockHeader h{};
  bool whole = false;
  do {
    h = ReadBlockHeader(stream);
    if (h.magic == kFrameMagic) {
      whole = h.size < kWholeReadLimit;
      if (whole) stream.Read(buffer, static_cast<uint16_t>(h.size - kBlockHeaderSize));
    } else {
      stream.Seek(h.next);
    }
  } while (h.magic != kFrameMagic && stream.status() == 0);
  if (stream.status() != 0) {
    F.Flags |= FliError;
    FreeMem(buffer, FliFrameBufferSize);
    return;
  }

  if (whole) {
    PlayChunksFromMemory(F, h, buffer, Pal, row_bytes);
  } else {
    PlayChunksFromStream(F, h, buffer, Pal, row_bytes);
  }
  stream.Seek(h.next);

  if (F.CurrentFrame == static_cast<uint16_t>(F.Frames + 1)) {
    // Past the ring frame: back to just after the first frame.
    stream.Seek(kFirstBlock);
    do {
      h = ReadBlockHeader(stream);
      stream.Seek(h.next);
    } while (h.magic != kFrameMagic && stream.status() == 0);
    F.CurrentFrame = 1;
  }
  if (stream.status() != 0) F.Flags |= FliError;
  FreeMem(buffer, FliFrameBufferSize);
}

void FliClose(FliFile& F) { F.Stream.Done(); }
