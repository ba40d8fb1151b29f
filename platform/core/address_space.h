// The 1 MB real-mode address space: conventional RAM, the VGA window routed to
// the adapter, the video ROM and the system ROM. Nothing outside this space is
// ever reached, whatever address a program computes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/core/far_ptr.h"

namespace platform {

// Memory map of the PC.
inline constexpr uint32_t kConventionalEnd = 0xA0000;  // 640 KB of RAM below
inline constexpr uint32_t kVideoWindowStart = 0xA0000;
inline constexpr uint32_t kVideoWindowEnd = 0xC0000;
inline constexpr uint32_t kVideoRomStart = 0xC0000;
inline constexpr uint32_t kVideoRomEnd = 0xC8000;
inline constexpr uint32_t kSystemRomStart = 0xF0000;

inline constexpr bool IsVideoWindow(uint32_t linear) {
  return linear >= kVideoWindowStart && linear < kVideoWindowEnd;
}

// The adapter's side of A0000h-BFFFFh. The adapter decides which part of the
// window it answers (its memory map select) and what a store does there.
struct VideoMemoryPort {
  void* device = nullptr;
  uint8_t (*read)(void* device, uint32_t linear) = nullptr;
  void (*write)(void* device, uint32_t linear, uint8_t value) = nullptr;
  // Optional fast paths for REP STOSB-style fills; each byte must behave as `write`.
  void (*fill)(void* device, uint32_t linear, uint32_t count, uint8_t value) = nullptr;
  // And for REP MOVSB inside the window: each byte as `read` from `from` + i,
  // then `write` to `to` + i.
  void (*copy)(void* device, uint32_t to, uint32_t from, uint32_t count) = nullptr;
};

// A device may take single stores into its part of the window without a call,
// while its registers make them plain: the byte `value` stored at base + a
// becomes values[value], merged into the four-byte cell at cells + (a &
// offset_mask) * 4 under the mask masks[*selector]. The device keeps the
// selector byte current (itself, or through a port's direct register).
struct DirectStore {
  uint8_t* cells = nullptr;  // null: none, stores go to VideoMemoryPort::write
  uint32_t base = 0;         // linear; stores outside [base, base + size) meet nothing
  uint32_t size = 0;
  uint32_t offset_mask = 0;
  const uint8_t* selector = nullptr;
  const uint32_t* masks = nullptr;   // 256 words, one per selector value
  const uint32_t* values = nullptr;  // 256 words, one per byte stored
};

class AddressSpace {
 public:
  AddressSpace();

  // A new adapter (or a test's recorder in front of one) ends any direct store.
  void ConnectVideo(const VideoMemoryPort& port) {
    video_ = port;
    direct_ = DirectStore{};
  }
  // Only the connected device may install or remove (an empty one) a direct store.
  void SetDirectStore(const void* device, const DirectStore& store) {
    if (device == video_.device) direct_ = store;
  }

  // Plain bus cycles: RAM, ROM, the adapter, or open bus (FFh) where nothing answers.
  uint8_t Read(uint32_t linear) {
    linear &= kAddressSpaceSize - 1;
    if (IsVideoWindow(linear)) {
      return video_.read ? video_.read(video_.device, linear) : 0xFF;
    }
    return bytes_[linear];
  }
  void Write(uint32_t linear, uint8_t value) {
    linear &= kAddressSpaceSize - 1;
    if (linear < kConventionalEnd) {
      bytes_[linear] = value;
    } else if (IsVideoWindow(linear)) {
      if (direct_.cells != nullptr) {
        StoreDirect(linear, value);
      } else if (video_.write) {
        video_.write(video_.device, linear, value);
      }
    }
    // ROM and empty address ranges ignore stores.
  }
  // A run of stores of one byte at linear .. linear+count-1 (no 64 KB wrap inside).
  void Fill(uint32_t linear, uint32_t count, uint8_t value);
  // A run of bytes copied from one place in the video window to another, when
  // the adapter copies runs itself; false (nothing done) otherwise.
  bool CopyInVideoWindow(uint32_t to, uint32_t from, uint32_t count) {
    const auto inside = [count](uint32_t linear) {
      return IsVideoWindow(linear) && kVideoWindowEnd - linear >= count;
    };
    if (!video_.copy || !inside(to) || !inside(from)) return false;
    video_.copy(video_.device, to, from, count);
    return true;
  }

  // Side-effect-free view for tests and captures: RAM and ROM only (the adapter
  // is inspected through its own peek functions).
  uint8_t Peek(uint32_t linear) const { return bytes_[linear & (kAddressSpaceSize - 1)]; }

  // ROM contents are put in place by the BIOS at start-up; programs cannot write them.
  void LoadRom(uint32_t linear, std::span<const uint8_t> data);

  // A host view of conventional RAM for bulk program buffers; empty when the range
  // leaves conventional memory or wraps around the end of its segment.
  std::span<uint8_t> ConventionalSpan(FarPtr start, uint32_t size);

 private:
  void StoreDirect(uint32_t linear, uint8_t value) {
    const uint32_t a = linear - direct_.base;
    if (a >= direct_.size) return;
    uint8_t* cell = direct_.cells + size_t{a & direct_.offset_mask} * 4;
    const uint32_t enable = direct_.masks[*direct_.selector];
    uint32_t word;
    std::memcpy(&word, cell, 4);
    word = (word & ~enable) | (direct_.values[value] & enable);
    std::memcpy(cell, &word, 4);
  }

  std::vector<uint8_t> bytes_;
  VideoMemoryPort video_;
  DirectStore direct_;
};

}  // namespace platform
