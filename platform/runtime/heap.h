// The program heap in conventional memory. It grows upwards from its origin;
// its top is the first byte above every block taken from fresh memory, its end
// the limit. Sizes are rounded up to multiples of 8 and blocks start on
// 8-byte linear addresses, so a normalised pointer has offset 0 or 8.
//
// The free list is kept on the host side (start -> size, merged with its
// neighbours), so a program that scribbles over a freed block cannot corrupt
// it. Freed blocks never lower the top. A request that fits no free block
// alone may take the free block that ends at the top together with fresh
// memory above it; the top then rises to the new block's end.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/core/far_ptr.h"

namespace platform::runtime {

inline constexpr uint32_t kHeapGranule = 8;

constexpr uint32_t RoundHeapSize(uint32_t size) {
  return (size + kHeapGranule - 1) & ~(kHeapGranule - 1);
}

// A linear address in the form the heap hands out: offset 0..15.
constexpr FarPtr Normalised(uint32_t linear) {
  return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 0xF)};
}

class Heap {
 public:
  // Both limits are linear addresses on 16-byte boundaries.
  Heap(uint32_t origin, uint32_t end);

  // A block of `size` bytes (already a multiple of 8, not 0); nothing when no
  // free block or fresh memory is large enough.
  std::optional<uint32_t> Allocate(uint32_t size);
  // False, changing nothing, for a range that is not wholly in use inside the heap.
  bool Release(uint32_t start, uint32_t size);

  uint32_t origin() const { return origin_; }
  uint32_t top() const { return top_; }
  uint32_t end() const { return end_; }
  // Largest block one request can get, and all free bytes together.
  uint32_t MaxAvail() const;
  uint32_t MemAvail() const;
  const std::map<uint32_t, uint32_t>& free_blocks() const { return free_; }

 private:
  // The free block that ends exactly at the top, if any.
  std::map<uint32_t, uint32_t>::const_iterator BlockAtTop() const;

  uint32_t origin_;
  uint32_t top_;
  uint32_t end_;
  std::map<uint32_t, uint32_t> free_;  // start -> size; disjoint, never touching, below top_
};

// The current run time's heap, as a program uses it. A failed allocation ends
// the program with run-time error 203, a release of memory not in use with 204.
void GetMem(FarPtr& p, uint16_t size);  // size 0 gives the nil pointer and takes nothing
void FreeMem(FarPtr p, uint16_t size);  // size 0 does nothing
uint32_t MaxAvail();
uint32_t MemAvail();
uint16_t HeapOrgSegment();
uint16_t HeapTopSegment();  // the top rounded up to a paragraph
uint16_t HeapEndSegment();

}  // namespace platform::runtime
