// The colour lookup table: 256 entries of three 6-bit components, written and
// read as triples through 3C9h with separate write and read addresses.
#include "platform/vga/vga.h"

namespace platform::vga {

void Vga::SetDacReadIndex(uint8_t index) {
  state_.dac_read_index = index;
  state_.dac_component = 0;
  state_.dac_last_was_read = true;
}

void Vga::SetDacWriteIndex(uint8_t index) {
  state_.dac_write_index = index;
  state_.dac_component = 0;
  state_.dac_last_was_read = false;
}

// The DAC takes all three components before it changes the entry, then steps
// to the next.
void Vga::WriteDacData(uint8_t value) {
  if (state_.dac_component > 2) state_.dac_component = 0;
  state_.dac_pending[state_.dac_component] = value & 0x3F;
  if (++state_.dac_component < 3) return;
  state_.dac_component = 0;
  const size_t at = size_t{state_.dac_write_index} * 3;
  for (size_t c = 0; c < 3; ++c) state_.dac[at + c] = state_.dac_pending[c];
  ++state_.dac_write_index;
  ++state_.dac_generation;
  ++state_.generation;
}

uint8_t Vga::ReadDacData() {
  if (state_.dac_component > 2) state_.dac_component = 0;
  const uint8_t value = state_.dac[size_t{state_.dac_read_index} * 3 + state_.dac_component];
  if (++state_.dac_component == 3) {
    state_.dac_component = 0;
    ++state_.dac_read_index;
  }
  return value;
}

}  // namespace platform::vga
