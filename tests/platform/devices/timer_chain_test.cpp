// A millisecond timer hooked over the BIOS tick the way a DOS program does it:
// vector 8 saved and replaced through int 21h, the PIT sped up to divisor 1193,
// and the old handler called at its own average rate.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bios/timer_tick.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/devices/pit.h"
#include "platform/dos/dos.h"

namespace platform {
namespace {

TEST(TimerChain, FastTimerKeepsTheBiosTickAtItsRate) {
  Machine m;
  Pit pit(m);
  bios::TimerTick tick(m, TimeOfDay{});
  Dos dos(m, TimeOfDay{}, std::filesystem::temp_directory_path());
  auto bios_ticks = [&] {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | m.memory().Peek(0x46C + i);
    return v;
  };
  const uint32_t ticks_at_start = bios_ticks();

  Registers r;
  r.ax = 0x3508;
  Intr(0x21, r);
  const FarPtr old_vector{r.es, r.bx};
  uint32_t tick_count = 0;
  int32_t accumulator = 0;
  int first_chain_at = 0;
  const FarPtr handler = m.RegisterHandler("millisecond timer", [&](Registers&) {
    ++tick_count;
    accumulator += 1193;
    if (accumulator >= 65536) {
      if (first_chain_at == 0) first_chain_at = static_cast<int>(tick_count);
      Registers chained;
      m.CallFar(old_vector, chained);  // PUSHF + CALL FAR; it acknowledges the PIC
      accumulator -= 65536;
    } else {
      Out(0x20, 0x20);
    }
  });
  Out(0x43, 0x36);
  Out(0x40, 0xA9);
  Out(0x40, 0x04);
  r = Registers{};
  r.ax = 0x2508;
  r.ds = handler.seg;
  r.dx = handler.ofs;
  Intr(0x21, r);

  const Nanoseconds end = m.now() + 10 * kNsPerSecond;
  while (m.now() < end) m.Hlt();
  // 10 s at 1193182 / 1193 Hz; the BIOS sees 1193 of every 65536 of them.
  EXPECT_NEAR(tick_count, 10001, 1);
  EXPECT_EQ(first_chain_at, 55);  // 54 * 1193 < 65536 <= 55 * 1193
  EXPECT_NEAR(bios_ticks() - ticks_at_start, 182, 1);
  EXPECT_EQ(pit.divisor(0), 1193u);
}

}  // namespace
}  // namespace platform
