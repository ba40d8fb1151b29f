// The CPU's side of video memory: which window answers, and how an address in
// it becomes a plane offset and a set of planes.
#include <algorithm>
#include <cstring>

#include "platform/core/address_space.h"
#include "platform/core/machine.h"
#include "platform/vga/plane_word.h"
#include "platform/vga/register_map.h"
#include "platform/vga/vga.h"

namespace platform::vga {
namespace {

struct Window {
  uint32_t base;
  uint32_t size;
};

// Graphics Controller 06h bits 2-3.
constexpr Window kWindows[4] = {
    {0xA0000, 0x20000},  // A0000h-BFFFFh, 128 KB
    {0xA0000, 0x10000},  // A0000h-AFFFFh
    {0xB0000, 0x08000},  // B0000h-B7FFFh
    {0xB8000, 0x08000},  // B8000h-BFFFFh
};

// Planes an odd/even store may reach: 0 and 2 for even addresses, 1 and 3 for odd.
constexpr uint32_t kOddEvenPlanes[2] = {PlaneByteMask(0) | PlaneByteMask(2),
                                        PlaneByteMask(1) | PlaneByteMask(3)};

// Stores `bits` into the bytes `enable` selects of `count` consecutive
// four-plane cells, four cells per 16-byte step (GCC and Clang vector types).
void StoreMasked(uint8_t* cells, uint32_t count, uint32_t bits, uint32_t enable) {
  using Lanes = uint32_t __attribute__((vector_size(16)));
  const Lanes keep = {~enable, ~enable, ~enable, ~enable};
  const Lanes set = {bits, bits, bits, bits};
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Lanes quad;
    std::memcpy(&quad, cells + size_t{i} * 4, sizeof quad);
    quad = (quad & keep) | set;
    std::memcpy(cells + size_t{i} * 4, &quad, sizeof quad);
  }
  for (; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, cells + size_t{i} * 4, 4);
    word = (word & ~enable) | bits;
    std::memcpy(cells + size_t{i} * 4, &word, 4);
  }
}

}  // namespace

void Vga::DecodeWindow() {
  const Window w = kWindows[(state_.gc[kGcMisc] >> 2) & 3];
  window_base_ = w.base;
  // Misc Output bit 1 off cuts the adapter off the CPU's bus.
  window_size_ = (state_.misc_output & kMiscEnableRam) ? w.size : 0;
  offset_mask_ = state_.plane_size - 1;
  bank_base_ = uint32_t{state_.seq_bank} << 16;
  const uint8_t memory_mode = state_.seq[kSeqMemoryMode];
  if (memory_mode & kMemoryModeChain4) {
    const bool linear = (state_.seq_extended_mode & kExtendedModeWide) != 0;
    write_addressing_ = linear ? Addressing::kChain4Linear : Addressing::kChain4;
    read_addressing_ = write_addressing_;
  } else {
    // Writes follow the Sequencer's odd/even bit, reads the Graphics Controller's.
    write_addressing_ =
        (memory_mode & kMemoryModeOddEvenOff) ? Addressing::kPlanar : Addressing::kOddEven;
    read_addressing_ =
        (state_.gc[kGcMode] & kGcModeHostOddEven) ? Addressing::kOddEven : Addressing::kPlanar;
  }
  UpdateFastPaths();
}

uint8_t Vga::MemRead(void* self, uint32_t linear) {
  return static_cast<Vga*>(self)->ReadMemory(linear);
}

void Vga::MemFill(void* self, uint32_t linear, uint32_t count, uint8_t value) {
  static_cast<Vga*>(self)->FillMemory(linear, count, value);
}

void Vga::MemCopy(void* self, uint32_t to, uint32_t from, uint32_t count) {
  static_cast<Vga*>(self)->CopyMemory(to, from, count);
}

uint8_t Vga::ReadMemory(uint32_t linear) {
  if (decode_pending_) Refresh();
  const uint32_t a = linear - window_base_;
  if (a >= window_size_) return 0xFF;
  uint32_t offset = a;
  int plane = read_plane_;
  switch (read_addressing_) {
    case Addressing::kPlanar:
      break;
    case Addressing::kChain4:
      offset = a & ~3u;
      plane = a & 3;
      break;
    case Addressing::kChain4Linear: {
      const uint32_t l = bank_base_ + a;
      offset = l >> 2;
      plane = l & 3;
      break;
    }
    case Addressing::kOddEven:
      offset = a & ~1u;
      plane = (read_plane_ & 2) | (a & 1);
      break;
  }
  offset &= offset_mask_;
  std::memcpy(state_.latches.data(), &state_.vram[size_t{offset} * 4], 4);
  return ReadResult(plane);
}

// The stores the bus does not take directly: kept inline in MemWrite.
inline void Vga::WriteMemory(uint32_t linear, uint8_t value) {
  if (store_pending_) CatchUp();
  const uint32_t a = linear - window_base_;
  if (a >= window_size_) return;
  uint32_t offset = a;
  uint32_t enable = ExpandPlanes(state_.seq[kSeqMapMask]);
  switch (write_addressing_) {
    case Addressing::kPlanar:
      break;
    case Addressing::kChain4:
      offset = a & ~3u;
      enable &= PlaneByteMask(a & 3);
      break;
    case Addressing::kChain4Linear: {
      const uint32_t l = bank_base_ + a;
      offset = l >> 2;
      enable &= PlaneByteMask(l & 3);
      break;
    }
    case Addressing::kOddEven:
      offset = a & ~1u;
      enable &= kOddEvenPlanes[a & 1];
      break;
  }
  uint8_t* cell = &state_.vram[size_t{offset & offset_mask_} * 4];
  uint32_t result;
  if (simple_store_) {
    result = mode0_data_[value];  // the common case: no latch involved
  } else {
    uint32_t latch;
    std::memcpy(&latch, state_.latches.data(), 4);
    result = WriteResult(value, latch);
  }
  uint32_t word;
  std::memcpy(&word, cell, 4);
  word = (word & ~enable) | (result & enable);
  std::memcpy(cell, &word, 4);
}

void Vga::MemWrite(void* self, uint32_t linear, uint8_t value) {
  static_cast<Vga*>(self)->WriteMemory(linear, value);
}

void Vga::FillMemory(uint32_t linear, uint32_t count, uint8_t value) {
  if (store_pending_) CatchUp();
  ++state_.generation;  // once per run: a store or more, likely a picture change
  if (!simple_store_ || write_addressing_ != Addressing::kPlanar) {
    for (uint32_t i = 0; i < count; ++i) WriteMemory(linear + i, value);
    return;
  }
  // Only the part inside the window is stored; the rest of the run meets no memory.
  const uint64_t first = std::max<uint64_t>(linear, window_base_);
  const uint64_t end = std::min<uint64_t>(uint64_t{linear} + count, window_base_ + window_size_);
  if (first >= end) return;
  uint32_t a = static_cast<uint32_t>(first - window_base_);
  uint32_t left = static_cast<uint32_t>(end - first);
  // With no logical function and a full bit mask the latches play no part.
  const uint32_t data = mode0_data_[value];
  const uint32_t enable = ExpandPlanes(state_.seq[kSeqMapMask]);
  while (left > 0) {
    const uint32_t offset = a & offset_mask_;
    const uint32_t run = std::min(left, state_.plane_size - offset);
    uint8_t* cells = &state_.vram[size_t{offset} * 4];
    if (enable == 0xFFFFFFFFu && data == SplatByte(static_cast<uint8_t>(data))) {
      std::memset(cells, static_cast<uint8_t>(data), size_t{run} * 4);
    } else {
      StoreMasked(cells, run, data & enable, enable);
    }
    a += run;
    left -= run;
  }
}

void Vga::CopyMemory(uint32_t to, uint32_t from, uint32_t count) {
  if (store_pending_) CatchUp();
  const uint32_t src = from - window_base_;
  const uint32_t dst = to - window_base_;
  const auto inside = [this, count](uint32_t a) { return a < window_size_ && window_size_ - a >= count; };
  // Write mode 1 in planar memory, the copy through the latches that page
  // flipping uses: each byte read loads four planes and the write stores them.
  if (write_mode_ != 1 || read_addressing_ != Addressing::kPlanar ||
      write_addressing_ != Addressing::kPlanar || !inside(src) || !inside(dst)) {
    for (uint32_t i = 0; i < count; ++i) WriteMemory(to + i, ReadMemory(from + i));
    return;
  }
  const uint32_t enable = ExpandPlanes(state_.seq[kSeqMapMask]);
  uint8_t* vram = state_.vram.data();
  uint32_t latch = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(&latch, vram + size_t{(src + i) & offset_mask_} * 4, 4);
    uint8_t* cell = vram + size_t{(dst + i) & offset_mask_} * 4;
    uint32_t word;
    std::memcpy(&word, cell, 4);
    word = (word & ~enable) | (latch & enable);
    std::memcpy(cell, &word, 4);
  }
  std::memcpy(state_.latches.data(), &latch, 4);
}

}  // namespace platform::vga
