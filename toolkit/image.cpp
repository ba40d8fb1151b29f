#include "toolkit/image.h"

#include <utility>

#include "platform/core/bus.h"
#include "platform/runtime/random.h"
#include "toolkit/modes.h"
#include "toolkit/vga_ports.h"

using platform::FarPtr;
using platform::Out;
using platform::ReadMem16;
using platform::ReadMem8;
using platform::WriteMem16;
using platform::WriteMem8;
using namespace vga_port;

namespace {

FarPtr At(uint16_t offset) { return FarPtr{ScreenState.ActiveSegment, offset}; }

uint16_t RowStart(uint16_t X, uint16_t Y) {
  return static_cast<uint16_t>(X / 4 + (ScreenState.LineWidth / 4) * Y);
}

// Pixels of each row the masked puts draw: the row stops at the end of the
// memory line. An X at or past the line's end leaves none.
uint16_t MaskedRowLength(uint16_t X, uint16_t W) {
  const auto end = static_cast<int16_t>(X + W);
  const auto line = static_cast<int16_t>(ScreenState.LineWidth);
  if (end <= line) return W;
  const auto n = static_cast<int16_t>(line - static_cast<int16_t>(X));
  return n > 0 ? static_cast<uint16_t>(n) : 0;
}

// Walks the H rows of a block put at (X, Y): for each of the first n pixels of
// a row calls store(mask, offset, pixel). Rows of the block are W bytes apart.
template <typename Store>
void WalkRows(uint16_t X, uint16_t Y, FarPtr Block, uint16_t n, Store store) {
  const uint16_t w = ReadMem16(Block + kImageWidth);
  const uint16_t h = ReadMem16(Block + kImageHeight);
  const uint16_t r = ScreenState.LineWidth / 4;
  const auto first_mask = static_cast<uint8_t>(1 << (X & 3));
  uint16_t row_start = RowStart(X, Y);
  FarPtr source = Block + kImagePixels;
  Out(kSequencer, kSeqMapMask);
  for (uint16_t row = 0; row < h; ++row) {
    uint16_t offset = row_start;
    uint8_t mask = first_mask;
    for (uint16_t i = 0; i < n; ++i) {
      store(mask, offset, ReadMem8(source + i));
      mask = static_cast<uint8_t>(mask << 1);
      if (mask == 0x10) {
        mask = 1;
        ++offset;
      }
    }
    source += w;
    row_start = static_cast<uint16_t>(row_start + r);
  }
}

}  // namespace

void InitImage() { platform::runtime::Randomize(); }

void GetImage(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, FarPtr Block) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const auto w = static_cast<uint16_t>(X2 - X1 + 1);
  const auto h = static_cast<uint16_t>(Y2 - Y1 + 1);
  WriteMem16(Block + kImageWidth, w);
  WriteMem16(Block + kImageHeight, h);
  WriteMem16(Block + kImageCount, static_cast<uint16_t>(w * h));
  const uint16_t r = ScreenState.LineWidth / 4;
  FarPtr target = Block + kImagePixels;
  Out(kGraphics, kGcReadMap);
  uint16_t row_start = RowStart(X1, Y1);
  for (uint16_t row = 0; row < h; ++row) {
    uint16_t offset = row_start;
    uint8_t plane = X1 & 3;
    for (uint16_t i = 0; i < w; ++i) {
      Out(kGraphicsData, plane);
      WriteMem8(target, platform::ReadMem8(At(offset)));
      target += 1;
      if (++plane == 4) {
        plane = 0;
        ++offset;
      }
    }
    row_start = static_cast<uint16_t>(row_start + r);
  }
}

void PutImage(uint16_t X, uint16_t Y, FarPtr Block) {
  const uint16_t w = ReadMem16(Block + kImageWidth);
  WalkRows(X, Y, Block, w, [](uint8_t mask, uint16_t offset, uint8_t pixel) {
    Out(kSequencerData, mask);
    WriteMem8(At(offset), pixel);
  });
}

void PutImageTransparent(uint16_t X, uint16_t Y, FarPtr Block) {
  const uint16_t n = MaskedRowLength(X, ReadMem16(Block + kImageWidth));
  WalkRows(X, Y, Block, n, [](uint8_t mask, uint16_t offset, uint8_t pixel) {
    Out(kSequencerData, mask);
    if (pixel != 0) WriteMem8(At(offset), pixel);
  });
}

void PutImageSolid(uint16_t X, uint16_t Y, FarPtr Block) {
  const uint16_t n = MaskedRowLength(X, ReadMem16(Block + kImageWidth));
  const uint8_t colour = ScreenState.DrawColor;
  WalkRows(X, Y, Block, n, [colour](uint8_t mask, uint16_t offset, uint8_t pixel) {
    if (pixel == 0) return;  // a hole costs no plane select either
    Out(kSequencerData, mask);
    WriteMem8(At(offset), colour);
  });
}
