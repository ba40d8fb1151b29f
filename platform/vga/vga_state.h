// The VGA adapter's register files and video memory, as plain data. The
// adapter (vga.h) decodes port and memory accesses into this state; scan-out
// (scanout.h) renders frames from it and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform::vga {

// Register counts of the IBM VGA.
inline constexpr int kSequencerRegs = 5;
inline constexpr int kGraphicsRegs = 9;
inline constexpr int kCrtcRegs = 25;
inline constexpr int kAttributeRegs = 21;

// Our SuperVGA's extensions, in the Sequencer's unused index range. They exist
// only on SuperVGA profiles; the BIOS sets them, no standard program touches them.
inline constexpr uint8_t kSeqExtendedMode = 0x0F;  // bit 0: 8 pixels per character clock
                                                   // and linear chain-4 (address >> 2)
inline constexpr uint8_t kSeqBank = 0x0E;          // bits 0-3: 64 KB bank of chain-4 space
inline constexpr uint8_t kExtendedModeWide = 0x01;

struct VgaState {
  // Video memory, interleaved: byte `offset` of plane p is vram[offset * 4 + p],
  // so the four bytes a character clock fetches (and the latches) are adjacent.
  uint32_t plane_size = 0x10000;  // 64 KB, or 128 KB on a 512 KB board
  std::vector<uint8_t> vram;

  uint8_t misc_output = 0;  // 3C2h write, 3CCh read
  uint8_t seq_index = 0;
  std::array<uint8_t, kSequencerRegs> seq{};
  uint8_t seq_extended_mode = 0;  // kSeqExtendedMode (SuperVGA only)
  uint8_t seq_bank = 0;           // kSeqBank (SuperVGA only)
  uint8_t gc_index = 0;
  std::array<uint8_t, kGraphicsRegs> gc{};
  uint8_t crtc_index = 0;
  std::array<uint8_t, kCrtcRegs> crtc{};
  uint8_t attr_index = 0;         // bits 0-4 index, bit 5 palette address source
  bool attr_expect_data = false;  // the 3C0h flip-flop
  std::array<uint8_t, kAttributeRegs> attr{};
  std::array<uint8_t, 4> latches{};
  uint8_t feature_control = 0;

  // DAC: 6-bit components, separate read and write addresses.
  std::array<uint8_t, 256 * 3> dac{};
  uint8_t dac_mask = 0xFF;               // 3C6h
  uint8_t dac_write_index = 0;           // 3C8h
  uint8_t dac_read_index = 0;            // 3C7h
  uint8_t dac_component = 0;             // 0-2 within the current entry
  std::array<uint8_t, 3> dac_pending{};  // components written so far, stored on the third
  bool dac_last_was_read = false;        // 3C7h reads back the DAC state
  uint32_t dac_generation = 0;           // bumped on every DAC or mask change (scan-out caches)

  // Bumped by the adapter on every change scan-out can see: the registers it
  // reads, the DAC, video memory, the latched start and panning. Exact as
  // Vga::picture() returns it.
  uint64_t generation = 0;

  // What the CRT controller latched at the last vertical retrace: the display
  // start address and the pel panning used for the frame being displayed.
  uint16_t latched_start = 0;
  uint8_t latched_pan = 0;

  uint8_t PlaneByte(int plane, uint32_t offset) const {
    return vram[(offset % plane_size) * 4 + plane];
  }
};

}  // namespace platform::vga
