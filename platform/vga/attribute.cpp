#include "platform/vga/register_map.h"
#include "platform/vga/vga.h"

namespace platform::vga {
namespace {

constexpr uint8_t kPaletteRegs = 0x10;
constexpr uint8_t kIndexBits = 0x1F;

// Bits of 10h-14h the VGA implements.
constexpr uint8_t kAttrControlWritable[kAttributeRegs - kPaletteRegs] = {
    0xEF,  // 10h mode control (bit 4 reserved)
    0xFF,  // 11h overscan colour
    0x3F,  // 12h colour plane enable, video status select
    0x0F,  // 13h horizontal pel panning
    0x0F,  // 14h colour select
};

}  // namespace

uint8_t Vga::ReadAttribute() const {
  const uint8_t index = state_.attr_index & kIndexBits;
  return index < kAttributeRegs ? state_.attr[index] : 0xFF;
}

// One port takes an index and then a value; the flip-flop remembers which
// comes next, and a read of Input Status 1 puts it back to the index.
void Vga::WriteAttribute(uint8_t value) {
  ForgetStatus();  // the flip-flop turns; the next status read must clear it
  if (!state_.attr_expect_data) {
    const uint8_t index = value & (kIndexBits | kAttrPaletteSource);
    // Bit 5 blanks the picture while the host owns the palette.
    if ((index ^ state_.attr_index) & kAttrPaletteSource) ++state_.generation;
    state_.attr_index = index;
    state_.attr_expect_data = true;
    return;
  }
  state_.attr_expect_data = false;
  const uint8_t index = state_.attr_index & kIndexBits;
  if (index >= kAttributeRegs) return;
  uint8_t next;
  if (index < kPaletteRegs) {
    // While the display owns the palette (index bit 5 set) the host cannot
    // change it.
    if (state_.attr_index & kAttrPaletteSource) return;
    next = value & 0x3F;
  } else {
    next = value & kAttrControlWritable[index - kPaletteRegs];
  }
  if (next != state_.attr[index]) ++state_.generation;
  state_.attr[index] = next;
}

}  // namespace platform::vga
