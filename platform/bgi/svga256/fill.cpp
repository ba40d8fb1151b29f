// The driver's flood fill: a span fill. A seed is taken from the queue, grown
// left and right to a run of open pixels, the run painted, and one seed pushed
// for every open run touching it in the rows above and below. Painted pixels
// are marked in a bit map, so a pattern with background holes is not refilled.
#include <algorithm>

#include "platform/bgi/svga256/screen.h"

namespace platform::bgi::svga256 {
namespace {

constexpr uint16_t kSeedBytes = 4;  // x, y: a word each

// Seeds wait in a ring in the work memory and are taken oldest first, so the
// fill spreads row by row and only the rows at its edge hold waiting seeds.
class SeedQueue {
 public:
  explicit SeedQueue(Screen& s) : s_(s), capacity_(s.work_size / kSeedBytes) {}

  bool empty() const { return count_ == 0; }
  bool overflowed() const { return overflowed_; }

  void Push(int32_t x, int32_t y) {
    if (count_ == capacity_) {
      overflowed_ = true;
      return;
    }
    const FarPtr at = Slot((head_ + count_) % capacity_);
    s_.bus->write_mem16(at, static_cast<uint16_t>(x));
    s_.bus->write_mem16(at + 2, static_cast<uint16_t>(y));
    ++count_;
  }
  void Pop(int32_t& x, int32_t& y) {
    const FarPtr at = Slot(head_);
    x = s_.bus->read_mem16(at);
    y = s_.bus->read_mem16(at + 2);
    head_ = static_cast<uint16_t>((head_ + 1) % capacity_);
    --count_;
  }

 private:
  // Huge-pointer addressing: a ring of nearly 64 KB never wraps its segment.
  FarPtr Slot(uint32_t index) const {
    const uint32_t linear = s_.work.linear() + index * kSeedBytes;
    return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
  }

  Screen& s_;
  uint16_t capacity_;
  uint16_t head_ = 0;
  uint16_t count_ = 0;
  bool overflowed_ = false;
};

size_t BitIndex(const Screen& s, int32_t x, int32_t y) {
  return static_cast<size_t>(y) * s.width + static_cast<size_t>(x);
}

bool Visited(const Screen& s, int32_t x, int32_t y) {
  const size_t i = BitIndex(s, x, y);
  return (s.visited[i >> 3] >> (i & 7)) & 1;
}

void MarkVisited(Screen& s, int32_t x, int32_t y) {
  const size_t i = BitIndex(s, x, y);
  s.visited[i >> 3] = static_cast<uint8_t>(s.visited[i >> 3] | (1u << (i & 7)));
}

bool Open(Screen& s, int32_t x, int32_t y, uint8_t border) {
  return Inside(s, x, y) && !Visited(s, x, y) && ReadPixel(s, x, y) != border;
}

void PaintRun(Screen& s, int32_t x1, int32_t x2, int32_t y, uint8_t colour,
              const FillPattern& pattern) {
  for (int32_t x = x1; x <= x2; ++x) MarkVisited(s, x, y);
  const uint8_t row = pattern.rows[y & 7];
  if (row == 0xFF || row == 0x00) {
    WriteRun(s, x1, x2, y, row == 0xFF ? colour : 0);
    return;
  }
  for (int32_t x = x1; x <= x2; ++x) {
    WritePixel(s, x, y, (row >> (7 - (x & 7))) & 1 ? colour : 0);
  }
}

// One seed for each run of open pixels of row y between x1 and x2.
void SeedRow(Screen& s, SeedQueue& seeds, int32_t x1, int32_t x2, int32_t y, uint8_t border) {
  if (y < 0 || y >= s.height) return;
  bool in_run = false;
  for (int32_t x = x1; x <= x2; ++x) {
    const bool open = Open(s, x, y, border);
    if (open && !in_run) seeds.Push(x, y);
    in_run = open;
  }
}

}  // namespace

int16_t FloodFill(Screen& s, int32_t x, int32_t y, uint8_t border, uint8_t colour,
                  const FillPattern& pattern) {
  std::fill(s.visited.begin(), s.visited.end(), uint8_t{0});
  if (!Open(s, x, y, border)) return kGrOk;
  SeedQueue seeds(s);
  seeds.Push(x, y);
  while (!seeds.empty() && !seeds.overflowed()) {
    int32_t sx, sy;
    seeds.Pop(sx, sy);
    if (!Open(s, sx, sy, border)) continue;  // painted since it was pushed
    int32_t left = sx, right = sx;
    while (Open(s, left - 1, sy, border)) --left;
    while (Open(s, right + 1, sy, border)) ++right;
    PaintRun(s, left, right, sy, colour, pattern);
    SeedRow(s, seeds, left, right, sy - 1, border);
    SeedRow(s, seeds, left, right, sy + 1, border);
  }
  return seeds.overflowed() ? kGrNoFloodMem : kGrOk;
}

}  // namespace platform::bgi::svga256
