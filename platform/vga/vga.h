// The VGA adapter: port decode (vga.cpp), Sequencer (sequencer.cpp), Graphics
// Controller and the memory data path with latches (graphics.cpp), the CPU's
// view of video memory (video_memory.cpp), CRT controller (crtc.cpp), Attribute
// Controller (attribute.cpp), DAC (dac.cpp), the beam position, Input
// Status 1 and the retrace event (timing.cpp, retrace.cpp), and the fast paths
// it lends the bus (fast_paths.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/vga/profile.h"
#include "platform/vga/register_map.h"
#include "platform/vga/timing.h"
#include "platform/vga/vga_state.h"

namespace platform {
class Machine;
}

namespace platform::vga {

class Vga {
 public:
  // Maps ports 3B0h-3DFh, connects A0000h-BFFFFh and arms the retrace event.
  // The registers start as the board's POST leaves them: 80x25 colour text.
  Vga(Machine& machine, const AdapterProfile& profile);
  ~Vga();
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  const VgaState& state() const { return state_; }
  // The state for scan-out, its generation (vga_state.h) counting every change
  // so far: the store that comes next goes through the adapter and counts
  // itself, so stores need no bookkeeping of their own.
  const VgaState& picture();
  // Direct access for tests and the BIOS; what the adapter derives from the
  // registers is rebuilt at the next port or memory access, so take the
  // reference again for pokes made after such an access.
  VgaState& state_for_test();
  const AdapterProfile& profile() const { return profile_; }

  // Plane contents without a bus cycle: no latch load, no time.
  uint8_t PeekPlane(int plane, uint32_t offset) const;
  // The BIOS's bulk operations; they bypass the CPU path and cost no time.
  void ClearMemory();
  void LoadPlane(int plane, uint32_t offset, std::span<const uint8_t> data);

  // What 3DAh would read now, without resetting the attribute flip-flop.
  uint8_t InputStatus1();
  // Where the beam is now: scan line of the frame (0 = first displayed line)
  // and character clock within the line.
  struct BeamPosition {
    uint32_t line = 0;
    uint32_t character = 0;
    bool operator==(const BeamPosition&) const = default;
  };
  BeamPosition beam();
  VideoTiming timing() const { return ComputeTiming(state_); }
  uint64_t retraces() const { return retraces_; }
  // Called at the start of every vertical retrace, after the start address and
  // panning have been latched.
  void set_retrace_listener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  enum class Addressing : uint8_t { kPlanar, kChain4, kChain4Linear, kOddEven };

  // vga.cpp: the port device.
  static uint8_t PortRead(void* self, uint16_t port);
  static void PortWrite(void* self, uint16_t port, uint8_t value);
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value);
  void PowerOn();
  // Brings derived values up to date after direct pokes into the state.
  void Refresh();
  // What a store must do before its own work (store_pending_).
  void CatchUp();
  bool ColorIo() const;

  // sequencer.cpp
  uint8_t ReadSequencer() const;
  void WriteSequencer(uint8_t value);
  // Per pixel in planar drawing: a store decodes the planes when it needs them.
  void SetMapMask(uint8_t value) { state_.seq[kSeqMapMask] = value & kMapMaskPlanes; }
  // graphics.cpp
  uint8_t ReadGraphics() const;
  void WriteGraphics(uint8_t value);
  void DecodeDataPath(bool rebuild_table = true);
  uint32_t WriteResult(uint8_t value, uint32_t latch) const;
  uint8_t ReadResult(int plane) const;
  // video_memory.cpp
  static uint8_t MemRead(void* self, uint32_t linear);
  static void MemWrite(void* self, uint32_t linear, uint8_t value);
  static void MemFill(void* self, uint32_t linear, uint32_t count, uint8_t value);
  static void MemCopy(void* self, uint32_t to, uint32_t from, uint32_t count);
  uint8_t ReadMemory(uint32_t linear);
  void WriteMemory(uint32_t linear, uint8_t value);
  void FillMemory(uint32_t linear, uint32_t count, uint8_t value);
  void CopyMemory(uint32_t to, uint32_t from, uint32_t count);
  void DecodeWindow();
  // fast_paths.cpp: lends the bus the plain planar store and the Map Mask while
  // the registers allow it (address_space.h, port_bus.h); takes them back otherwise.
  void UpdateFastPaths();
  void UpdateMapMaskRegister();
  // crtc.cpp
  uint8_t ReadCrtc() const;
  void WriteCrtc(uint8_t value);
  // attribute.cpp
  uint8_t ReadAttribute() const;
  void WriteAttribute(uint8_t value);
  // dac.cpp
  uint8_t ReadDacData();
  void WriteDacData(uint8_t value);
  void SetDacReadIndex(uint8_t index);
  void SetDacWriteIndex(uint8_t index);
  // retrace.cpp: the beam and the retrace event.
  void TimingMayHaveChanged();
  // Input Status 1 at `now` into status_, with the time it holds until.
  void WorkOutStatus(Nanoseconds now);
  // Drops the worked-out status and the bus's lent answer.
  void ForgetStatus();
  void ArmRetrace();
  void OnRetrace();
  // The start address and pel panning as the CRTC takes them at a retrace.
  void LatchStartAndPanning();
  uint64_t BeamDot() const;  // dot within the frame now

  Machine& machine_;
  AdapterProfile profile_;
  VgaState state_;

  // The registers were poked directly: decode them again before the next access.
  bool decode_pending_ = false;
  // Scan-out took the picture: the next store counts in the generation.
  bool count_pending_ = false;
  // Either of the two: the one flag a store looks at.
  bool store_pending_ = false;

  // Derived from the registers at each write that changes them (after direct
  // pokes, at the next access), so that a store is a few lookups.
  // The CPU window (Graphics Controller 06h bits 2-3, Misc Output bit 1).
  uint32_t window_base_ = 0;
  uint32_t window_size_ = 0;
  uint32_t offset_mask_ = 0;  // plane size - 1
  uint32_t bank_base_ = 0;    // SuperVGA chain-4 bank, in bytes of chained space
  Addressing write_addressing_ = Addressing::kPlanar;
  Addressing read_addressing_ = Addressing::kPlanar;
  // The data path, one byte per plane in a 32-bit word laid out as vram is.
  uint32_t set_reset_ = 0;
  uint32_t bit_mask_ = 0;
  uint32_t compare_ = 0;    // colour compare, expanded
  uint32_t dont_care_ = 0;  // colour don't care, expanded
  uint8_t write_mode_ = 0;
  uint8_t logic_op_ = 0;
  uint8_t rotate_ = 0;
  uint8_t read_plane_ = 0;
  bool read_compare_ = false;
  bool simple_store_ = false;  // write mode 0, replace, bit mask FFh: no latches
  // Write mode 0's data before the logical function: rotated, set/reset merged.
  uint32_t mode0_data_[256] = {};

  // The beam: dot `anchor_dot_` of the frame was being sent at `anchor_time_`.
  VideoTiming timing_;
  Nanoseconds anchor_time_ = 0;
  uint64_t anchor_dot_ = 0;
  uint64_t next_retrace_dot_ = 0;  // counted from the anchor's frame start
  // Input Status 1 as last worked out, and the time the beam next crosses an
  // edge that can change it; 0 when anything the answer depends on changed.
  uint8_t status_ = 0;
  Nanoseconds status_until_ = 0;
  int retrace_slot_ = -1;
  uint64_t retraces_ = 0;
  std::function<void()> listener_;
};

}  // namespace platform::vga
