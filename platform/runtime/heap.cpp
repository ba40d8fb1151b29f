#include "platform/runtime/heap.h"

#include <algorithm>
#include <iterator>

#include "platform/runtime/exit_chain.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {

Heap::Heap(uint32_t origin, uint32_t end) : origin_(origin), top_(origin), end_(end) {}

std::map<uint32_t, uint32_t>::const_iterator Heap::BlockAtTop() const {
  if (free_.empty()) return free_.end();
  const auto last = std::prev(free_.end());
  return last->first + last->second == top_ ? last : free_.end();
}

std::optional<uint32_t> Heap::Allocate(uint32_t size) {
  // First fit from the bottom keeps the top low.
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < size) continue;
    const uint32_t start = it->first;
    const uint32_t rest = it->second - size;
    free_.erase(it);
    if (rest > 0) free_.emplace(start + size, rest);
    return start;
  }
  uint32_t start = top_;
  const auto at_top = BlockAtTop();
  if (at_top != free_.end()) start = at_top->first;
  if (size > end_ - start) return std::nullopt;
  if (at_top != free_.end()) free_.erase(at_top);
  top_ = start + size;
  return start;
}

bool Heap::Release(uint32_t start, uint32_t size) {
  if (size == 0 || start % kHeapGranule != 0 || size % kHeapGranule != 0) return false;
  if (start < origin_ || start > top_ || size > top_ - start) return false;
  const uint32_t stop = start + size;
  auto next = free_.lower_bound(start);
  if (next != free_.end() && next->first < stop) return false;
  if (next != free_.begin()) {
    const auto prev = std::prev(next);
    if (prev->first + prev->second > start) return false;
  }
  uint32_t merged_start = start;
  uint32_t merged_size = size;
  if (next != free_.end() && next->first == stop) {
    merged_size += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    const auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      merged_start = prev->first;
      merged_size += prev->second;
      free_.erase(prev);
    }
  }
  free_.emplace(merged_start, merged_size);
  return true;
}

uint32_t Heap::MaxAvail() const {
  uint32_t largest = end_ - top_;
  const auto at_top = BlockAtTop();
  if (at_top != free_.end()) largest += at_top->second;
  for (const auto& [start, size] : free_) largest = std::max(largest, size);
  return largest;
}

uint32_t Heap::MemAvail() const {
  uint32_t total = end_ - top_;
  for (const auto& [start, size] : free_) total += size;
  return total;
}

void GetMem(FarPtr& p, uint16_t size) {
  if (size == 0) {
    p = FarPtr{};
    return;
  }
  const auto start = Runtime::Current().heap().Allocate(RoundHeapSize(size));
  if (!start) RunError(kHeapOverflowError);
  p = Normalised(*start);
}

void FreeMem(FarPtr p, uint16_t size) {
  if (size == 0) return;
  if (!Runtime::Current().heap().Release(p.linear(), RoundHeapSize(size))) {
    RunError(kInvalidPointerError);
  }
}

uint32_t MaxAvail() { return Runtime::Current().heap().MaxAvail(); }
uint32_t MemAvail() { return Runtime::Current().heap().MemAvail(); }

uint16_t HeapOrgSegment() { return static_cast<uint16_t>(Runtime::Current().heap().origin() >> 4); }
uint16_t HeapTopSegment() {
  return static_cast<uint16_t>((Runtime::Current().heap().top() + 15) >> 4);
}
uint16_t HeapEndSegment() { return static_cast<uint16_t>(Runtime::Current().heap().end() >> 4); }

}  // namespace platform::runtime
