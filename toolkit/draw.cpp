#include "toolkit/draw.h"

#include <array>
#include <utility>

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "toolkit/modes.h"
#include "toolkit/vga_ports.h"

using platform::FarPtr;
using platform::In;
using platform::Out;
using platform::OutW;
using platform::ReadMem16;
using platform::ReadMem8;
using platform::WriteMem16;
using platform::WriteMem8;
using namespace vga_port;

uint16_t FillQueueSize = 16383;
FarPtr FontPointer{0, 0};

namespace {

constexpr uint16_t kFullQueue = 16383;  // 65532 bytes: one segment
// One byte per pixel of a neighbour row: the widest page SetModeSize admits.
constexpr int kSpanBufferSize = 720;

uint16_t BytesPerLine() { return ScreenState.LineWidth / 4; }

FarPtr At(uint16_t offset) { return FarPtr{ScreenState.ActiveSegment, offset}; }

void SelectMapMask(uint8_t mask) {
  OutW(kSequencer, static_cast<uint16_t>(kSeqMapMask | (mask << 8)));
}

void SwapWords(uint16_t& a, uint16_t& b) { std::swap(a, b); }

bool SignedGreater(uint16_t a, uint16_t b) {
  return static_cast<int16_t>(a) > static_cast<int16_t>(b);
}

uint16_t Distance(uint16_t a, uint16_t b) {
  return SignedGreater(a, b) ? static_cast<uint16_t>(a - b) : static_cast<uint16_t>(b - a);
}

// The flood fill's circular queue of seeds on the heap: X then Y, a word each.
struct FillQueue {
  FarPtr block;
  uint16_t head = 0, tail = 0;

  // Entries are addressed as huge pointers so a 65532-byte block never wraps
  // its segment, whatever the block's offset.
  FarPtr Entry(uint16_t index) const {
    const uint32_t linear = block.linear() + 4u * index;
    return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
  }
  bool empty() const { return head == tail; }
  void Push(uint16_t x, uint16_t y) {
    const auto next = static_cast<uint16_t>((head + 1) % FillQueueSize);
    if (next == tail) return;  // full: the point is dropped
    WriteMem16(Entry(head), x);
    WriteMem16(Entry(head) + 2, y);
    head = next;
  }
  void Pop(uint16_t& x, uint16_t& y) {
    x = ReadMem16(Entry(tail));
    y = ReadMem16(Entry(tail) + 2);
    tail = static_cast<uint16_t>((tail + 1) % FillQueueSize);
  }
};

// Reads pixels left..right of row v through the Read Map Select register and
// queues the leftmost pixel of each run of the region colour.
void ScanRow(FillQueue& queue, uint16_t left, uint16_t right, uint16_t v, uint8_t region) {
  std::array<uint8_t, kSpanBufferSize> span;
  auto offset = static_cast<uint16_t>(v * BytesPerLine() + left / 4);
  uint8_t plane = left & 3;
  const int count = right - left + 1;
  Out(kGraphics, kGcReadMap);
  for (int k = 0; k < count && k < kSpanBufferSize; ++k) {
    Out(kGraphicsData, plane);
    span[k] = ReadMem8(At(offset));
    if (++plane == 4) {
      plane = 0;
      ++offset;
    }
  }
  for (int k = 0; k < count && k < kSpanBufferSize; ++k) {
    if (span[k] != region) continue;
    queue.Push(static_cast<uint16_t>(left + k), v);
    while (k + 1 < count && span[k + 1] == region) ++k;
  }
}

// One glyph row of 8 pixels in colour c at offset o, pixel x's plane first.
void WriteGlyphRow(uint8_t pattern, uint8_t colour, uint16_t offset, uint8_t plane) {
  uint8_t reversed = 0;
  for (int i = 0; i < 8; ++i) {
    if (pattern & (0x80 >> i)) reversed = static_cast<uint8_t>(reversed | (1 << i));
  }
  const auto v = static_cast<uint16_t>(reversed << plane);
  for (int byte = 0; byte < 3; ++byte) {
    Out(kSequencerData, static_cast<uint8_t>((v >> (4 * byte)) & 0x0F));
    WriteMem8(At(static_cast<uint16_t>(offset + byte)), colour);
  }
}

}  // namespace

void DrawVLine(uint16_t X, uint16_t Y1, uint16_t Y2) {
  if (SignedGreater(Y1, Y2)) SwapWords(Y1, Y2);
  const uint16_t r = BytesPerLine();
  SelectMapMask(static_cast<uint8_t>(1 << (X & 3)));
  auto offset = static_cast<uint16_t>(X / 4 + r * Y1);
  const uint8_t colour = ScreenState.DrawColor;
  WriteMem8(At(offset), colour);
  for (uint16_t n = static_cast<uint16_t>(Y2 - Y1); n > 0; --n) {
    offset = static_cast<uint16_t>(offset + r);
    WriteMem8(At(offset), colour);
  }
}

void FillBox(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2) {
  if (X1 > X2) SwapWords(X1, X2);
  for (uint32_t x = X1; x <= X2; ++x) DrawVLine(static_cast<uint16_t>(x), Y1, Y2);
}

void DrawHLine(uint16_t X1, uint16_t Y, uint16_t X2) {
  if (SignedGreater(X1, X2)) SwapWords(X1, X2);
  const uint8_t colour = ScreenState.DrawColor;
  auto offset = static_cast<uint16_t>(X1 / 4 + BytesPerLine() * Y);
  uint8_t mask = static_cast<uint8_t>(1 << (X1 & 3));
  SelectMapMask(mask);
  auto n = static_cast<uint16_t>(X2 - X1 + 1);
  while (true) {
    WriteMem8(At(offset), colour);
    mask = static_cast<uint8_t>(mask << 1);
    if (mask != 0x10) {
      Out(kSequencerData, mask);
      if (--n == 0) return;
      continue;
    }
    ++offset;
    const auto m = static_cast<uint16_t>(n - 1);  // pixels left after the one just stored
    mask = 1;
    if (m < 3) {
      Out(kSequencerData, mask);
      n = m;
      if (n == 0) return;
      continue;
    }
    // Whole bytes after the first go four planes at a time, two bytes a store.
    Out(kSequencerData, 0x0F);
    const uint16_t words = m / 8;
    platform::FillMem16(At(offset), words, static_cast<uint16_t>(colour | (colour << 8)));
    offset = static_cast<uint16_t>(offset + 2 * words);
    if (m & 4) {
      WriteMem8(At(offset), colour);
      ++offset;
    }
    n = m % 4;
    if (n == 0) return;
    Out(kSequencerData, mask);
  }
}

void DrawLine(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2) {
  const uint16_t r = BytesPerLine();
  const uint8_t colour = ScreenState.DrawColor;
  if (X1 == X2 && Y1 == Y2) {
    PutPixel(X1, Y1, colour);
    return;
  }
  const uint16_t dx = Distance(X1, X2);
  const uint16_t dy = Distance(Y1, Y2);
  const bool y_major = dx < dy;
  if (y_major ? Y1 > Y2 : X1 > X2) {
    SwapWords(X1, X2);
    SwapWords(Y1, Y2);
  }
  auto offset = static_cast<uint16_t>(X1 / 4 + r * Y1);
  uint8_t mask = static_cast<uint8_t>(1 << (X1 & 3));
  Out(kSequencer, kSeqMapMask);
  Out(kSequencerData, mask);
  auto step_right = [&] {
    mask = static_cast<uint8_t>(mask << 1);
    if (mask == 0x10) {
      ++offset;
      mask = 1;
    }
  };
  WriteMem8(At(offset), colour);
  if (y_major) {
    const bool left = X2 < X1;
    auto e = static_cast<int16_t>(2 * dx - dy);
    for (uint16_t i = 0; i < dy; ++i) {
      if (e >= 0) {
        if (left) {
          mask = static_cast<uint8_t>(mask >> 1);
          if (mask == 0) {
            --offset;
            mask = 8;
          }
        } else {
          step_right();
        }
        Out(kSequencerData, mask);
        e = static_cast<int16_t>(e - 2 * dy);
      }
      e = static_cast<int16_t>(e + 2 * dx);
      offset = static_cast<uint16_t>(offset + r);
      WriteMem8(At(offset), colour);
    }
    return;
  }
  const bool up = Y2 < Y1;
  auto e = static_cast<int16_t>(2 * dy - dx);
  for (uint16_t i = 0; i < dx; ++i) {
    if (e >= 0) {
      offset = static_cast<uint16_t>(up ? offset - r : offset + r);
      e = static_cast<int16_t>(e - 2 * dx);
    }
    e = static_cast<int16_t>(e + 2 * dy);
    step_right();
    Out(kSequencerData, mask);
    WriteMem8(At(offset), colour);
  }
}

void FloodFill(uint16_t X, uint16_t Y) {
  const uint8_t region = GetPixel(X, Y);
  if (region == ScreenState.DrawColor) return;
  FillQueueSize = kFullQueue;
  const uint32_t largest = platform::runtime::MaxAvail();
  if (4u * kFullQueue > largest) {
    // A queue of fewer than two entries could hold nothing: paint nothing.
    if (largest < 12) return;
    FillQueueSize = static_cast<uint16_t>(largest / 4 - 1);
  }
  const auto bytes = static_cast<uint16_t>(FillQueueSize * 4);
  FillQueue queue;
  platform::runtime::GetMem(queue.block, bytes);
  queue.Push(X, Y);
  while (!queue.empty()) {
    uint16_t x, y;
    queue.Pop(x, y);
    if (GetPixel(x, y) != region) continue;  // painted since it was queued
    uint16_t right = x;
    while (right < ScreenState.MaxX && GetPixel(static_cast<uint16_t>(right + 1), y) == region) {
      ++right;
    }
    uint16_t left = x;
    while (left > 0 && GetPixel(static_cast<uint16_t>(left - 1), y) == region) --left;
    DrawHLine(left, y, right);
    // A page that does not keep what is drawn (text mode, no memory there) would
    // give the same seeds for ever: the fill ends instead.
    if (GetPixel(x, y) == region) break;
    if (y > 0) ScanRow(queue, left, right, static_cast<uint16_t>(y - 1), region);
    if (y < ScreenState.MaxY) ScanRow(queue, left, right, static_cast<uint16_t>(y + 1), region);
  }
  platform::runtime::FreeMem(queue.block, bytes);
}

void DrawChar(uint16_t X, uint16_t Y, uint8_t Ch, uint8_t Fore, uint8_t Back) {
  const uint16_t r = BytesPerLine();
  if (FontPointer.null()) {
    platform::Registers regs;
    regs.ax = 0x1130;
    regs.bx = 0x0300;  // BH = 03h: the 8x8 font
    platform::Intr(0x10, regs);
    FontPointer = FarPtr{regs.es, regs.bp};
  }
  const FarPtr glyph = FontPointer + 8u * Ch;
  const auto offset = static_cast<uint16_t>(X / 4 + r * Y);
  const uint8_t plane = X & 3;
  Out(kSequencer, kSeqMapMask);
  // Background first, then foreground; the two passes cover disjoint pixels.
  if (Back != 0) {
    for (uint16_t row = 0; row < 8; ++row) {
      const auto pattern = static_cast<uint8_t>(~ReadMem8(glyph + row));
      WriteGlyphRow(pattern, Back, static_cast<uint16_t>(offset + row * r), plane);
    }
  }
  if (Fore != 0) {
    for (uint16_t row = 0; row < 8; ++row) {
      WriteGlyphRow(ReadMem8(glyph + row), Fore, static_cast<uint16_t>(offset + row * r), plane);
    }
  }
}

void DrawString(uint16_t X, uint16_t Y, std::string_view S, uint8_t Fore, uint8_t Back) {
  if (S.size() > 255) S = S.substr(0, 255);
  const auto limit = static_cast<uint16_t>(ScreenState.MaxX - 7);
  for (char c : S) {
    if (X > limit) return;
    DrawChar(X, Y, static_cast<uint8_t>(c), Fore, Back);
    X = static_cast<uint16_t>(X + 8);
  }
}
