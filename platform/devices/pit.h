// The 8253/8254 programmable interval timer at ports 40h-43h, clocked at
// 1193182 Hz. Channel 0 drives IRQ0 through the PIC; channels 1 and 2 count
// but drive nothing. Time is kept in whole PIT clocks and converted to
// nanoseconds only to arm the scheduler, so rates never drift.
//
// Modelled: the control word (counter select, latch/LSB/MSB/LSB-then-MSB
// access, modes 0-5), the counter latch and the 8254 read-back command, the
// current count, divisor 0 = 65536. Modes 2 and 3 are timed exactly: a count
// written while counting takes effect at the end of the period (mode 2) or of
// the half-cycle (mode 3), a count written after a control word starts the
// counter one clock later. Modes 0 and 4 give one IRQ edge after N (mode 0) or
// N + 1 (mode 4) clocks; modes 1 and 5 wait for a gate edge that never comes
// (the gates are tied high), so they give none. BCD counting is accepted and
// counted in binary.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/costs.h"

namespace platform {

class Machine;

inline constexpr uint64_t kPitHz = 1'193'182;

// PIT clock edges and the virtual clock: the clock at or before a time, and the
// first nanosecond at or after a clock edge.
uint64_t PitClocksAt(Nanoseconds t);
Nanoseconds PitClockTime(uint64_t clocks);

class Pit {
 public:
  static constexpr uint16_t kFirstPort = 0x40;
  static constexpr uint16_t kControlPort = 0x43;

  explicit Pit(Machine& machine);
  Pit(const Pit&) = delete;
  Pit& operator=(const Pit&) = delete;

  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  // The count most recently loaded by a program (1..65536): the rate the
  // channel runs at, or will run at from its next period.
  uint32_t divisor(int channel) const { return channels_[channel].written; }
  int mode(int channel) const { return channels_[channel].mode; }
  // The count the channel shows now (what a latch command would capture).
  uint16_t current_count(int channel) const;

 private:
  enum class Access : uint8_t { kLatch = 0, kLow = 1, kHigh = 2, kLowHigh = 3 };
  struct Channel {
    int mode = 0;
    Access access = Access::kLowHigh;
    bool bcd = false;
    uint32_t written = 65536;  // last complete count from the program
    uint32_t running = 65536;  // count of the current period
    bool pending = false;      // `written` waits for the end of the period
    bool counting = false;
    bool fired = false;        // modes 0 and 4: the one IRQ edge has come
    bool high_half = true;     // mode 3: output high (first half-cycle)
    uint64_t phase_start = 0;  // PIT clock at which the current period/half began
    uint16_t write_low = 0;
    bool write_second = false;  // lo-then-hi: next write is the high byte
    bool read_second = false;
    bool latched = false;
    uint16_t latch = 0;
    bool status_latched = false;
    uint8_t status = 0;
    uint8_t control = 0;  // bits 0-5 of the last control word
    bool null_count = true;
  };

  void Control(uint8_t value);
  void WriteCount(int index, uint8_t value);
  void LoadCount(int index, uint32_t count);
  uint8_t ReadCount(int index);
  void Advance(Channel& c, uint64_t clock) const;
  uint16_t CountAt(const Channel& c, uint64_t clock) const;
  bool Output(const Channel& c, uint64_t clock) const;
  uint64_t PhaseLength(const Channel& c) const;
  void ArmChannel0();
  void OnPhaseEnd(Nanoseconds due);

  Machine& machine_;
  int slot_ = -1;
  std::array<Channel, 3> channels_;
};

}  // namespace platform
