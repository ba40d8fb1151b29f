#include "toolkit/palette.h"

#include <algorithm>

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "toolkit/timer.h"
#include "toolkit/vga_ports.h"

using platform::Cli;
using platform::FarPtr;
using platform::In;
using platform::InUntil;
using platform::Out;
using platform::Sti;
using namespace vga_port;

namespace {

constexpr uint16_t kPaletteBytes = 768;
constexpr uint16_t kBurstEntries = 128;  // 384 bytes: what one retrace takes
constexpr uint8_t kFadeSteps = 64;

void WaitRetrace() { InUntil(kInputStatus1, kRetraceBit, kRetraceBit); }

void WriteEntries(const RgbPalette& pal, uint16_t first, uint16_t count) {
  for (uint16_t i = first; i < first + count; ++i) {
    Out(kDacData, pal[i].Red);
    Out(kDacData, pal[i].Green);
    Out(kDacData, pal[i].Blue);
  }
}

// The tick at which step s of a fade of `time` ticks ends.
uint32_t Due(uint16_t time, uint8_t step) { return (static_cast<uint32_t>(time) * step) >> 6; }

// Start + floor((Target - Start) * step / 64), kept to a byte; the shift of a
// negative product rounds toward minus infinity.
uint8_t StepValue(uint8_t start, uint8_t target, uint8_t step) {
  const int16_t difference = static_cast<int16_t>(target - start);
  const auto moved = static_cast<int16_t>((difference * step) >> 6);
  return static_cast<uint8_t>(start + moved);
}

}  // namespace

void GetPalette(RgbPalette& Pal, uint8_t First, uint8_t Last) {
  if (First > Last) return;
  Out(kDacReadIndex, First);
  for (uint16_t i = First; i <= Last; ++i) {
    Pal[i].Red = In(kDacData);
    Pal[i].Green = In(kDacData);
    Pal[i].Blue = In(kDacData);
  }
}

void SetPalette(const RgbPalette& Pal, uint8_t First, uint8_t Last) {
  if (First > Last) return;
  Out(kDacWriteIndex, First);  // the DAC's index steps on by itself across bursts
  uint16_t next = First;
  uint16_t remaining = static_cast<uint16_t>(Last - First + 1);
  while (remaining != 0) {
    const uint16_t burst = remaining <= kBurstEntries ? remaining : kBurstEntries;
    remaining = static_cast<uint16_t>(remaining - burst);
    WaitRetrace();  // already in a retrace: the burst goes out at once
    Cli();          // nothing may come between the index and the last byte
    WriteEntries(Pal, next, burst);
    Sti();
    next = static_cast<uint16_t>(next + burst);
  }
}

void SetPaletteNoWait(const RgbPalette& Pal, uint8_t First, uint8_t Last) {
  if (First > Last) return;
  Out(kDacWriteIndex, First);
  WriteEntries(Pal, First, static_cast<uint16_t>(Last - First + 1));
}

void FadeToPalette(const RgbPalette& Target, uint8_t First, uint8_t Last, uint16_t Time) {
  if (First > Last) return;
  const bool was_running = TimerInstalled;
  if (!was_running) StartTimer();
  RgbPalette start;
  RgbPalette work;
  GetPalette(start, First, Last);
  TickCount = 0;
  uint8_t step = 0;
  do {
    for (uint16_t i = First; i <= Last; ++i) {
      work[i].Red = StepValue(start[i].Red, Target[i].Red, step);
      work[i].Green = StepValue(start[i].Green, Target[i].Green, step);
      work[i].Blue = StepValue(start[i].Blue, Target[i].Blue, step);
    }
    SetPalette(work, First, Last);
    while (TickCount < Due(Time, step)) {
    }
    // Steps whose end has already passed are dropped, not shown late.
    while (step < kFadeSteps && Due(Time, step) <= TickCount) ++step;
  } while (step != kFadeSteps);
  SetPalette(Target, First, Last);
  while (TickCount <= kFadeSteps) {  // every fade lasts at least 65 ticks
  }
  if (!was_running) StopTimer();
}

void FadeToColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint16_t Time) {
  FarPtr block;
  platform::runtime::GetMem(block, kPaletteBytes);
  for (uint16_t i = 0; i < kPaletteBytes; i = static_cast<uint16_t>(i + 3)) {
    platform::WriteMem8(block + i, Red);
    platform::WriteMem8(block + i + 1, Green);
    platform::WriteMem8(block + i + 2, Blue);
  }
  // The fade reads its target record from the block.
  RgbPalette target;
  for (uint16_t i = 0; i < 256; ++i) {
    const FarPtr entry = block + 3u * i;
    target[i] = RgbColor{platform::ReadMem8(entry), platform::ReadMem8(entry + 1),
                         platform::ReadMem8(entry + 2)};
  }
  FadeToPalette(target, 0, 255, Time);
  platform::runtime::FreeMem(block, kPaletteBytes);
}

void FadeToBlack(uint16_t Time) { FadeToColor(0, 0, 0, Time); }

uint8_t FindColor(const RgbPalette& Pal, uint8_t Red, uint8_t Green, uint8_t Blue) {
  // Byte arithmetic: each difference is a signed byte, its magnitude 0..128,
  // the sum kept to a byte.
  auto magnitude = [](uint8_t a, uint8_t b) {
    const auto d = static_cast<int8_t>(static_cast<uint8_t>(a - b));
    return static_cast<uint8_t>(d < 0 ? -d : d);
  };
  uint8_t best = 255;
  uint8_t found = 0;
  for (uint16_t i = 0; i < 256; ++i) {
    const auto d = static_cast<uint8_t>(
        magnitude(Pal[i].Red, Red) + magnitude(Pal[i].Green, Green) + magnitude(Pal[i].Blue, Blue));
    if (d <= best) {  // an equal distance replaces the earlier find
      best = d;
      found = static_cast<uint8_t>(i);
      if (d == 0) break;
    }
  }
  return found;
}

void RotatePalette(RgbPalette& Pal, uint8_t First, uint8_t Last, uint8_t Direction) {
  if (First >= Last) return;
  const auto first = Pal.begin() + First;
  const auto last = Pal.begin() + Last;
  if (Direction == 1) {
    const RgbColor kept = *first;
    std::copy(first + 1, last + 1, first);  // one block move down
    *last = kept;
  } else {
    const RgbColor kept = *last;
    // Top down, so that no entry is read after it has been overwritten.
    std::copy_backward(first, last, last + 1);
    *first = kept;
  }
}
