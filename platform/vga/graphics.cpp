#include <bit>
#include <cstring>

#include "platform/vga/plane_word.h"
#include "platform/vga/register_map.h"
#include "platform/vga/vga.h"

namespace platform::vga {
namespace {

// Bits each Graphics Controller register implements.
constexpr uint8_t kGcWritable[kGraphicsRegs] = {
    0x0F,  // 00h set/reset
    0x0F,  // 01h enable set/reset
    0x0F,  // 02h colour compare
    0x1F,  // 03h data rotate: count bits 0-2, function bits 3-4
    0x03,  // 04h read map select
    0x7B,  // 05h mode: write mode 0-1, read mode 3, odd/even 4, shift 5-6
    0x0F,  // 06h misc: graphics, chain odd/even, memory map 2-3
    0x0F,  // 07h colour don't care
    0xFF,  // 08h bit mask
};

enum LogicOp : uint8_t { kReplace = 0, kAnd = 1, kOr = 2, kXor = 3 };

}  // namespace

uint8_t Vga::ReadGraphics() const {
  const uint8_t index = state_.gc_index;
  return index < kGraphicsRegs ? state_.gc[index] : 0xFF;
}

void Vga::WriteGraphics(uint8_t value) {
  const uint8_t index = state_.gc_index;
  if (index >= kGraphicsRegs) return;
  const uint8_t next = value & kGcWritable[index];
  // The mode register's shift setting is the only one scan-out reads.
  if (index == kGcMode && next != state_.gc[index]) ++state_.generation;
  state_.gc[index] = next;
  if (index == kGcMisc || index == kGcMode) DecodeWindow();
  // Only set/reset and rotation change what write mode 0 stores for a byte.
  const bool table = index == kGcSetReset || index == kGcEnableSetReset || index == kGcDataRotate;
  DecodeDataPath(table);
}

void Vga::DecodeDataPath(bool rebuild_table) {
  const auto& gc = state_.gc;
  set_reset_ = ExpandPlanes(gc[kGcSetReset]);
  const uint32_t enable_set_reset = ExpandPlanes(gc[kGcEnableSetReset]);
  bit_mask_ = SplatByte(gc[kGcBitMask]);
  compare_ = ExpandPlanes(gc[kGcColorCompare]);
  dont_care_ = ExpandPlanes(gc[kGcColorDontCare]);
  rotate_ = gc[kGcDataRotate] & 7;
  logic_op_ = (gc[kGcDataRotate] >> 3) & 3;
  write_mode_ = gc[kGcMode] & 3;
  read_compare_ = (gc[kGcMode] & kGcModeReadCompare) != 0;
  read_plane_ = gc[kGcReadMap] & 3;
  if (rebuild_table) {
    for (int v = 0; v < 256; ++v) {
      const uint8_t rotated = std::rotr(static_cast<uint8_t>(v), rotate_);
      mode0_data_[v] = (SplatByte(rotated) & ~enable_set_reset) | (set_reset_ & enable_set_reset);
    }
  }
  simple_store_ = write_mode_ == 0 && logic_op_ == kReplace && gc[kGcBitMask] == 0xFF;
  UpdateFastPaths();
}

// What the four planes receive for a CPU byte, before the Map Mask.
uint32_t Vga::WriteResult(uint8_t value, uint32_t latch) const {
  uint32_t data;
  uint32_t mask = bit_mask_;
  switch (write_mode_) {
    case 0:
      data = mode0_data_[value];
      break;
    case 1:
      return latch;  // the latches as they are; no function, no bit mask
    case 2:
      data = ExpandPlanes(value);  // bits 0-3 are the colour
      break;
    default:
      // Write mode 3: the rotated byte ANDed with the bit mask is the mask,
      // set/reset the colour.
      data = set_reset_;
      mask &= SplatByte(std::rotr(value, rotate_));
      break;
  }
  switch (logic_op_) {
    case kAnd:
      data &= latch;
      break;
    case kOr:
      data |= latch;
      break;
    case kXor:
      data ^= latch;
      break;
    default:
      break;
  }
  return (data & mask) | (latch & ~mask);
}

// Read mode 0: the byte of one plane. Read mode 1: a bit set for each pixel
// whose colour matches the compare value in the planes that are cared about.
uint8_t Vga::ReadResult(int plane) const {
  uint32_t latch;
  std::memcpy(&latch, state_.latches.data(), 4);
  if (!read_compare_) return state_.latches[plane];
  const uint32_t differ = (latch ^ compare_) & dont_care_;
  uint32_t any = differ | (differ >> 16);
  any |= any >> 8;
  return static_cast<uint8_t>(~any);
}

}  // namespace platform::vga
