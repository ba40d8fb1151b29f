#include "toolkit/fli.h"

#include <algorithm>

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "toolkit/fli_chunks.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"

using fli_chunks::ChunkSource;
using fli_chunks::DecodeChunk;
using fli_chunks::FrameGeometry;
using fli_chunks::Le16;
using fli_chunks::Le32;
using platform::FarPtr;
using platform::ReadMem8;
using platform::runtime::FreeMem;
using platform::runtime::GetMem;
using platform::runtime::ShortString;
using platform::runtime::Stream;

FliOpenReport FliReport;

namespace {

constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
constexpr uint16_t kFrameMagic = 0xF1FA;
constexpr uint32_t kFirstBlock = 128;  // just past the file header
constexpr uint32_t kBlockHeaderSize = 16;
constexpr uint32_t kChunkHeaderSize = 6;
constexpr uint32_t kWholeReadLimit = 65536;  // frames and chunks below this are read whole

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

// Whole-frame mode: the body lies in FrameBuffer; chunk offsets are 16-bit.
// Header bytes past the body read as zeros (an unknown chunk type 0); a chunk
// whose size is below 6 or that runs past the body ends the frame with FliError.
void PlayChunksFromMemory(FliFile& F, const BlockHeader& h, FarPtr buffer, RgbPalette* Pal,
                          const FrameGeometry& g) {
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
    F.Flags |= DecodeChunk(Le16(header + 4), src, Pal, g);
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
                          const FrameGeometry& g) {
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
      F.Flags |= DecodeChunk(type, src, Pal, g);
    } else {
      ChunkSource src{true, &stream, buffer, 0, 0, size - kChunkHeaderSize};
      F.Flags |= DecodeChunk(type, src, Pal, g);
      stream.Seek(FilePosition(uint64_t{start} + size));
    }
  }
}

}  // namespace

void FliOpen(FliFile& F, const ShortString& Name, uint16_t BufSize) {
  FliReport = FliOpenReport{};
  F.Stream.Open(Name, BufSize);
  if (F.Stream.status() != 0) {
    F.Flags = FliError;
    FliReport.DosError = F.Stream.open_error();
    FliReport.Problem = F.Stream.status() == platform::runtime::kStreamOpenError
                            ? FliProblem::OpenFailed
                            : FliProblem::ReadFailed;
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
    FliReport.Magic = magic;
    FliReport.Problem = FliProblem::NotFli;
  }
  F.CurrentFrame = 0;
  if (F.Stream.status() != 0) {
    F.Flags = FliError;
    // A failed read delivers zeros, so a file too short for the header looks
    // like a wrong magic number: its size tells.
    if (F.Stream.Size() == 0) {
      FliReport.Problem = FliProblem::EmptyFile;
    } else if (F.Stream.Size() < kFirstBlock) {
      FliReport.Problem = FliProblem::EndsEarly;
    } else {
      FliReport.Problem = FliProblem::ReadFailed;
    }
  }
}

ShortString FliProblemText(const FliOpenReport& Report) {
  switch (Report.Problem) {
    case FliProblem::None:
      break;
    case FliProblem::OpenFailed:
      return DosOpenErrorText(Report.DosError);
    case FliProblem::EmptyFile:
      return "the file is empty";
    case FliProblem::EndsEarly:
      return "the file ends early";
    case FliProblem::NotFli:
      return "not an FLI or FLC animation";
    case FliProblem::ReadFailed:
      return "cannot be read";
  }
  return "";
}

void FliPlayFrame(FliFile& F, RgbPalette* Pal) {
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

  const FrameGeometry g{F.Width, F.Height, static_cast<uint16_t>(ScreenState.LineWidth / 4)};
  if (whole) {
    PlayChunksFromMemory(F, h, buffer, Pal, g);
  } else {
    PlayChunksFromStream(F, h, buffer, Pal, g);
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
