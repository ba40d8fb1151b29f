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
};

// While the adapter's registers make every CPU store a plain masked write into
// its cells (four bytes, one per plane, at each plane offset), it lends the bus
// this description, and single stores skip the call into the adapter.
struct PlanarStoreLane {
  uint8_t* cells = nullptr;  // null: no lane, stores go to VideoMemoryPort::write
  uint32_t base = 0;         // the CPU window, linear; stores outside it meet nothing
  uint32_t size = 0;
  uint32_t offset_mask = 0;
  const uint8_t* planes = nullptr;        // the Map Mask: bit p enables plane p (bits 0-3)
  const uint32_t* plane_bytes = nullptr;  // 16 words: FFh in the bytes of those planes
  const uint32_t* data = nullptr;         // 256 words: what each byte puts into the planes
};

class AddressSpace {
 public:
  AddressSpace();

  // A new adapter (or a test's recorder in front of one) ends any lane.
  void ConnectVideo(const VideoMemoryPort& port) {
    video_ = port;
    lane_ = PlanarStoreLane{};
  }
  // Only the connected adapter may open or close the lane.
  void SetStoreLane(const void* device, const PlanarStoreLane& lane) {
    if (device == video_.device) lane_ = lane;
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
      if (lane_.cells != nullptr) {
        StoreThroughLane(linear, value);
      } else if (video_.write) {
        video_.write(video_.device, linear, value);
      }
    }
    // ROM and empty address ranges ignore stores.
  }
  // A run of stores of one byte at linear .. linear+count-1 (no 64 KB wrap inside).
  void Fill(uint32_t linear, uint32_t count, uint8_t value);

  // Side-effect-free view for tests and captures: RAM and ROM only (the adapter
  // is inspected through its own peek functions).
  uint8_t Peek(uint32_t linear) const { return bytes_[linear & (kAddressSpaceSize - 1)]; }

  // ROM contents are put in place by the BIOS at start-up; programs cannot write them.
  void LoadRom(uint32_t linear, std::span<const uint8_t> data);

  // A host view of conventional RAM for bulk program buffers; empty when the range
  // leaves conventional memory or wraps around the end of its segment.
  std::span<uint8_t> ConventionalSpan(FarPtr start, uint32_t size);

 private:
  void StoreThroughLane(uint32_t linear, uint8_t value) {
    const uint32_t a = linear - lane_.base;
    if (a >= lane_.size) return;
    uint8_t* cell = lane_.cells + size_t{a & lane_.offset_mask} * 4;
    const uint32_t enable = lane_.plane_bytes[*lane_.planes & 0x0F];
    uint32_t word;
    std::memcpy(&word, cell, 4);
    word = (word & ~enable) | (lane_.data[value] & enable);
    std::memcpy(cell, &word, 4);
  }

  std::vector<uint8_t> bytes_;
  VideoMemoryPort video_;
  PlanarStoreLane lane_;
};

}  // namespace platform
