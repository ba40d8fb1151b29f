#include "platform/devices/pit.h"

#include "platform/core/machine.h"

namespace platform {
namespace {

constexpr uint64_t kNsPerSec = kNsPerSecond;

bool Periodic(int mode) { return mode == 2 || mode == 3; }

}  // namespace

// Both conversions split off whole seconds, so no product leaves 64 bits.
uint64_t PitClocksAt(Nanoseconds t) {
  return (t / kNsPerSec) * kPitHz + (t % kNsPerSec) * kPitHz / kNsPerSec;
}

Nanoseconds PitClockTime(uint64_t clocks) {
  const uint64_t whole = clocks / kPitHz;
  const uint64_t rest = clocks % kPitHz;
  return whole * kNsPerSec + (rest * kNsPerSec + kPitHz - 1) / kPitHz;
}

Pit::Pit(Machine& machine) : machine_(machine) {
  machine_.ports().Map(
      kFirstPort, kControlPort,
      PortDevice{this, [](void* d, uint16_t port) { return static_cast<Pit*>(d)->Read(port); },
                 [](void* d, uint16_t port, uint8_t v) { static_cast<Pit*>(d)->Write(port, v); }});
  slot_ = machine_.scheduler().AddSource([this](Nanoseconds due) { OnPhaseEnd(due); });
  const uint64_t now = PitClocksAt(machine_.now());
  // What the BIOS leaves at power-on: channel 0 the 18.2 Hz square wave for the
  // tick, channel 1 the DRAM refresh pulse (LSB only, divisor 18), channel 2 idle.
  Channel& c0 = channels_[0];
  c0.mode = 3;
  c0.control = 0x36;
  c0.counting = true;
  c0.null_count = false;
  c0.phase_start = now;
  Channel& c1 = channels_[1];
  c1.mode = 2;
  c1.access = Access::kLow;
  c1.control = 0x14;
  c1.written = c1.running = 18;
  c1.counting = true;
  c1.null_count = false;
  c1.phase_start = now;
  Channel& c2 = channels_[2];
  c2.mode = 3;
  c2.control = 0x36;
  ArmChannel0();
}

uint64_t Pit::PhaseLength(const Channel& c) const {
  if (c.mode == 3) {
    const uint64_t half = c.high_half ? (c.running + 1) / 2 : c.running / 2;
    return half > 0 ? half : 1;
  }
  return c.running;
}

// Brings a periodic channel up to `clock`: whole periods are skipped at once, a
// pending count is loaded at the first period (mode 2) or half-cycle (mode 3) end.
void Pit::Advance(Channel& c, uint64_t clock) const {
  if (!c.counting || !Periodic(c.mode)) return;
  while (clock >= c.phase_start + PhaseLength(c)) {
    if (!c.pending && (c.mode == 2 || c.high_half)) {
      const uint64_t whole = (clock - c.phase_start) / c.running;
      if (whole > 0) {
        c.phase_start += whole * c.running;
        continue;
      }
    }
    c.phase_start += PhaseLength(c);
    if (c.mode == 3) c.high_half = !c.high_half;
    if (c.pending) {
      c.running = c.written;
      c.pending = false;
    }
  }
}

uint16_t Pit::CountAt(const Channel& c, uint64_t clock) const {
  if (!c.counting || clock < c.phase_start) return static_cast<uint16_t>(c.running);
  const uint64_t elapsed = clock - c.phase_start;
  switch (c.mode) {
    case 2:
      return static_cast<uint16_t>(c.running - elapsed);
    case 3:  // decrements by two from the even part of the count, twice a period
      return static_cast<uint16_t>((c.running & ~1u) - 2 * elapsed);
    default:  // modes 0 and 4 wrap through FFFFh after the terminal count
      return static_cast<uint16_t>(c.running - elapsed);
  }
}

uint16_t Pit::current_count(int channel) const {
  Channel copy = channels_[channel];
  const uint64_t clock = PitClocksAt(machine_.now());
  Advance(copy, clock);
  return CountAt(copy, clock);
}

uint8_t Pit::Read(uint16_t port) {
  if (port == kControlPort) return 0xFF;  // the control register cannot be read
  return ReadCount(port - kFirstPort);
}

void Pit::Write(uint16_t port, uint8_t value) {
  if (port == kControlPort) {
    Control(value);
  } else {
    WriteCount(port - kFirstPort, value);
  }
}

void Pit::Control(uint8_t value) {
  const int select = value >> 6;
  const uint64_t clock = PitClocksAt(machine_.now());
  if (select == 3) {
    // 8254 read-back: bit 5 clear latches counts, bit 4 clear latches status,
    // bits 1-3 pick counters 0-2.
    for (int i = 0; i < 3; ++i) {
      if (!(value & (2 << i))) continue;
      Channel& c = channels_[i];
      Advance(c, clock);
      if (!(value & 0x10) && !c.status_latched) {
        c.status = static_cast<uint8_t>((Output(c, clock) ? 0x80 : 0) | (c.null_count ? 0x40 : 0) |
                                        c.control);
        c.status_latched = true;
      }
      if (!(value & 0x20) && !c.latched) {
        c.latch = CountAt(c, clock);
        c.latched = true;
        c.read_second = false;
      }
    }
    return;
  }
  Channel& c = channels_[select];
  const auto access = static_cast<Access>((value >> 4) & 3);
  if (access == Access::kLatch) {
    // Counter latch: the count is frozen for reading until it has been read out.
    if (!c.latched) {
      Advance(c, clock);
      c.latch = CountAt(c, clock);
      c.latched = true;
      c.read_second = false;
    }
    return;
  }
  int mode = (value >> 1) & 7;
  if (mode > 5) mode -= 4;  // 110b and 111b are modes 2 and 3
  c.mode = mode;
  c.access = access;
  c.bcd = (value & 1) != 0;
  c.control = static_cast<uint8_t>(value & 0x3F);
  // A control word stops the counter until a count is written.
  c.counting = false;
  c.pending = false;
  c.fired = false;
  c.high_half = true;
  c.null_count = true;
  c.write_second = false;
  c.read_second = false;
  c.latched = false;
  c.status_latched = false;
  if (select == 0) machine_.scheduler().Disarm(slot_);
}

void Pit::WriteCount(int index, uint8_t value) {
  Channel& c = channels_[index];
  switch (c.access) {
    case Access::kLow:
      LoadCount(index, value);
      return;
    case Access::kHigh:
      LoadCount(index, static_cast<uint32_t>(value) << 8);
      return;
    case Access::kLowHigh:
    case Access::kLatch:
      if (!c.write_second) {
        c.write_low = value;
        c.write_second = true;
        return;
      }
      c.write_second = false;
      LoadCount(index, c.write_low | (static_cast<uint32_t>(value) << 8));
      return;
  }
}

void Pit::LoadCount(int index, uint32_t count) {
  Channel& c = channels_[index];
  if (count == 0) count = 65536;
  const uint64_t clock = PitClocksAt(machine_.now());
  c.written = count;
  c.null_count = false;
  if (c.mode == 1 || c.mode == 5) {
    // Gate-triggered: the count waits for a rising gate edge, which never comes.
    c.running = count;
    c.counting = false;
    return;
  }
  if (c.counting && Periodic(c.mode)) {
    Advance(c, clock);
    c.pending = true;
    return;
  }
  // The count is taken into the counter on the next clock edge.
  c.running = count;
  c.phase_start = clock + 1;
  c.high_half = true;
  c.pending = false;
  c.fired = false;
  c.counting = true;
  if (index == 0) ArmChannel0();
}

bool Pit::Output(const Channel& c, uint64_t clock) const {
  if (!c.counting) return c.mode != 0;
  switch (c.mode) {
    case 2:
      return CountAt(c, clock) != 1;
    case 3:
      return c.high_half;
    case 0:
      return clock >= c.phase_start + c.running;
    default:
      return true;
  }
}

uint8_t Pit::ReadCount(int index) {
  Channel& c = channels_[index];
  if (c.status_latched) {
    c.status_latched = false;
    return c.status;
  }
  uint16_t count;
  if (c.latched) {
    count = c.latch;
  } else {
    const uint64_t clock = PitClocksAt(machine_.now());
    Advance(c, clock);
    count = CountAt(c, clock);
  }
  uint8_t byte;
  bool done = true;
  switch (c.access) {
    case Access::kLow:
      byte = static_cast<uint8_t>(count);
      break;
    case Access::kHigh:
      byte = static_cast<uint8_t>(count >> 8);
      break;
    default:
      byte = c.read_second ? static_cast<uint8_t>(count >> 8) : static_cast<uint8_t>(count);
      done = c.read_second;
      c.read_second = !c.read_second;
      break;
  }
  if (done) c.latched = false;
  return byte;
}

void Pit::ArmChannel0() {
  const Channel& c = channels_[0];
  if (!c.counting) {
    machine_.scheduler().Disarm(slot_);
    return;
  }
  uint64_t edge;
  if (Periodic(c.mode)) {
    edge = c.phase_start + PhaseLength(c);
  } else if (c.mode == 0 && !c.fired) {
    edge = c.phase_start + c.running;  // OUT rises at the terminal count
  } else if (c.mode == 4 && !c.fired) {
    edge = c.phase_start + c.running + 1;  // OUT rises after its one-clock strobe
  } else {
    machine_.scheduler().Disarm(slot_);
    return;
  }
  machine_.scheduler().Arm(slot_, PitClockTime(edge));
}

void Pit::OnPhaseEnd(Nanoseconds due) {
  Channel& c = channels_[0];
  const uint64_t clock = PitClocksAt(due);
  if (Periodic(c.mode)) {
    // IRQ0 sees OUT rise: at every reload in mode 2, after the low half in mode 3.
    const bool edge = c.mode == 2 || !c.high_half;
    Advance(c, clock);
    if (edge) machine_.pic().Raise(0);
  } else {
    c.fired = true;
    machine_.pic().Raise(0);
  }
  ArmChannel0();
}

}  // namespace platform
