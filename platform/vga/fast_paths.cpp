// The paths the adapter lends the bus so that planar drawing's inner loops make
// no call into it: plain stores (the address space's direct store) and the Map
// Mask (the port bus's direct register). Both are lent only while the registers
// make them exact, and taken back at any register change that could end that.
#include <array>
#include <cstdint>

#include "platform/core/address_space.h"
#include "platform/core/machine.h"
#include "platform/core/port_bus.h"
#include "platform/vga/plane_word.h"
#include "platform/vga/register_map.h"
#include "platform/vga/vga.h"

namespace platform::vga {
namespace {

// The planes each Map Mask value enables, for every byte the selector may hold.
constexpr std::array<uint32_t, 256> kMaskEnables = [] {
  std::array<uint32_t, 256> table{};
  for (int mask = 0; mask < 256; ++mask) table[mask] = ExpandPlanes(static_cast<uint8_t>(mask));
  return table;
}();

}  // namespace

void Vga::UpdateFastPaths() {
  DirectStore store;
  // In write mode 0 with no logical function and a full bit mask, a planar
  // store is the byte's mode 0 data into the planes the Map Mask enables. A
  // picture just taken wants the next store to come through the adapter.
  if (!store_pending_ && simple_store_ && write_addressing_ == Addressing::kPlanar) {
    store = DirectStore{.cells = state_.vram.data(),
                        .base = window_base_,
                        .size = window_size_,
                        .offset_mask = offset_mask_,
                        .selector = &state_.seq[kSeqMapMask],
                        .masks = kMaskEnables.data(),
                        .values = mode0_data_};
  }
  machine_.memory().SetDirectStore(this, store);
  UpdateMapMaskRegister();
}

void Vga::UpdateMapMaskRegister() {
  // Planar drawing writes the Map Mask before every pixel, the index once.
  const bool lend = !decode_pending_ && state_.seq_index == kSeqMapMask;
  // Index writes come before many pixels; routing the port anew may have taken it back.
  if (lend == machine_.ports().HasDirectRegister(kPortSeqData)) return;
  if (lend) {
    machine_.ports().LendRegister(
        this, DirectRegister{kPortSeqData, kMapMaskPlanes, &state_.seq[kSeqMapMask]});
  } else {
    machine_.ports().TakeBackRegister(this);
  }
}

}  // namespace platform::vga
