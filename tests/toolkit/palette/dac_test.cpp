// Reading and writing DAC ranges: what goes to ports 3C7h-3C9h, in which
// bursts, after which retrace test, with interrupts off or on.
#include <gtest/gtest.h>

#include "palette_fixture.h"

namespace {

// 6-bit values that differ from entry to entry and from component to component.
RgbPalette Pattern(int seed) {
  RgbPalette pal;
  for (int i = 0; i < 256; ++i) {
    pal[i] =
        RgbColor{static_cast<uint8_t>((i + seed) & 63), static_cast<uint8_t>((i * 5 + seed) & 63),
                 static_cast<uint8_t>((i * 11 + 7 + seed) & 63)};
  }
  return pal;
}

std::vector<uint8_t> BytesOf(const RgbPalette& pal, int first, int last) {
  std::vector<uint8_t> bytes;
  for (int i = first; i <= last; ++i) {
    bytes.insert(bytes.end(), {pal[i].Red, pal[i].Green, pal[i].Blue});
  }
  return bytes;
}

TEST_F(PaletteTest, SetPaletteWritesBurstsOfAtMost128EntriesEachAfterItsRetraceTest) {
  struct Case {
    uint8_t first, last;
    std::vector<size_t> bursts;  // bytes per burst
  };
  const Case cases[] = {
      {0, 255, {384, 384}},  // the whole palette: two bursts
      {0, 128, {384, 3}},    // 129 entries
      {127, 255, {384, 3}},  // 129 entries ending at the top
      {100, 227, {384}},     // exactly 128
      {5, 5, {3}},           // one entry
      {255, 255, {3}},
  };
  const RgbPalette before = Pattern(0);
  const RgbPalette pal = Pattern(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entries " << int{c.first} << ".." << int{c.last});
    LoadDac(before);
    // Out of the retrace the previous case used: a call made late in a retrace
    // starts at once and may run past its end.
    while (platform::In(0x3DA) & 0x08) {
    }
    events.clear();
    SetPalette(pal, c.first, c.last);

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].port, 0x3C8);
    EXPECT_EQ(events[0].value, c.first);
    EXPECT_EQ(CountWrites(0x3C8), 1u);
    const std::vector<Burst> bursts = Bursts();
    ASSERT_EQ(bursts.size(), c.bursts.size());
    std::vector<uint8_t> sent;
    for (size_t b = 0; b < bursts.size(); ++b) {
      SCOPED_TRACE(testing::Message() << "burst " << b);
      EXPECT_EQ(bursts[b].bytes.size(), c.bursts[b]);
      sent.insert(sent.end(), bursts[b].bytes.begin(), bursts[b].bytes.end());
      // Just before it: the Input Status 1 read that saw the retrace.
      const PortEvent& test = events[bursts[b].first_event - 1];
      EXPECT_EQ(test.port, 0x3DA);
      EXPECT_NE(test.value & 0x08, 0);
    }
    EXPECT_EQ(sent, BytesOf(pal, c.first, c.last));
    for (const PortEvent& e : events) {
      if (e.port != 0x3C9) continue;
      EXPECT_FALSE(e.interrupts_enabled);
      EXPECT_TRUE(e.in_retrace);
    }
    EXPECT_TRUE(pc.machine().interrupts_enabled());
    for (int i = 0; i < 256; ++i) {
      const RgbColor& want = (i >= c.first && i <= c.last) ? pal[i] : before[i];
      ASSERT_EQ(Dac(i, 0), want.Red) << "entry " << i;
      ASSERT_EQ(Dac(i, 1), want.Green) << "entry " << i;
      ASSERT_EQ(Dac(i, 2), want.Blue) << "entry " << i;
    }
  }
}

TEST_F(PaletteTest, SetPaletteInsideARetraceStartsAtOnce) {
  while (!(platform::In(0x3DA) & 0x08)) {
  }
  events.clear();
  SetPalette(Pattern(3), 0, 255);
  // Both bursts of 19.2 us fit in the 2-line (63.6 us) retrace: one poll each.
  const std::vector<Burst> bursts = Bursts();
  ASSERT_EQ(bursts.size(), 2u);
  for (const Burst& b : bursts) {
    EXPECT_EQ(events[b.first_event - 1].port, 0x3DA);
    EXPECT_EQ(events[b.first_event - 1].polls, 1u);
  }
}

TEST_F(PaletteTest, SetPaletteEnablesInterruptsWhateverTheStateOnEntry) {
  platform::Cli();
  SetPalette(Pattern(1), 0, 255);
  EXPECT_TRUE(pc.machine().interrupts_enabled());
}

TEST_F(PaletteTest, AnInterruptDuringABurstWaitsForItsEnd) {
  // PIT channel 0 at divisor 20 (59.7 kHz, 16.8 us): shorter than a 384-byte burst.
  platform::Out(0x43, 0x34);
  platform::Out(0x40, 20);
  platform::Out(0x40, 0);
  events.clear();
  SetPalette(Pattern(9), 0, 255);
  const std::vector<Burst> bursts = Bursts();
  ASSERT_EQ(bursts.size(), 2u);
  for (const Burst& b : bursts) {
    const size_t end = b.first_event + b.bytes.size();
    const PortEvent& first = events[b.first_event];
    const PortEvent& last = events[end - 1];
    EXPECT_GE(last.time - first.time, 16'760u);  // longer than one PIT period
    EXPECT_EQ(last.interrupts_taken, first.interrupts_taken);
    // The IRQ that came meanwhile is taken as soon as the burst is over.
    const uint64_t after =
        end < events.size() ? events[end].interrupts_taken : pc.machine().interrupts_taken();
    EXPECT_GT(after, last.interrupts_taken);
  }
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Dac(i, 2), Pattern(9)[i].Blue) << "entry " << i;
}

TEST_F(PaletteTest, SetPaletteNoWaitWritesAtOnceAndLeavesTheInterruptFlag) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "interrupts on" : "interrupts off");
    if (enabled) {
      platform::Sti();
    } else {
      platform::Cli();
    }
    events.clear();
    const RgbPalette pal = Pattern(enabled ? 4 : 5);
    SetPaletteNoWait(pal, 0, 255);
    EXPECT_EQ(pc.machine().interrupts_enabled(), enabled);
    EXPECT_EQ(CountReads(0x3DA), 0u);
    ASSERT_EQ(events.size(), 769u);
    EXPECT_EQ(events[0].port, 0x3C8);
    EXPECT_EQ(events[0].value, 0);
    const std::vector<Burst> bursts = Bursts();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].bytes, BytesOf(pal, 0, 255));
  }
  platform::Sti();
  events.clear();
  SetPaletteNoWait(Pattern(6), 200, 201);
  EXPECT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].value, 200);
  EXPECT_EQ(Dac(200, 0), Pattern(6)[200].Red);
  EXPECT_EQ(Dac(201, 2), Pattern(6)[201].Blue);
}

TEST_F(PaletteTest, GetPaletteFillsOnlyItsRange) {
  struct Case {
    uint8_t first, last;
  };
  const Case cases[] = {{10, 12}, {0, 0}, {255, 255}, {0, 255}, {128, 200}};
  const RgbPalette dac = Pattern(30);
  LoadDac(dac);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entries " << int{c.first} << ".." << int{c.last});
    RgbPalette pal;
    pal.fill(RgbColor{0xAA, 0xAA, 0xAA});
    events.clear();
    GetPalette(pal, c.first, c.last);
    EXPECT_EQ(events[0].port, 0x3C7);
    EXPECT_EQ(events[0].value, c.first);
    EXPECT_EQ(CountReads(0x3C9), 3u * (c.last - c.first + 1));
    EXPECT_EQ(CountReads(0x3DA), 0u);
    EXPECT_TRUE(pc.machine().interrupts_enabled());
    for (int i = 0; i < 256; ++i) {
      const RgbColor want = (i >= c.first && i <= c.last) ? dac[i] : RgbColor{0xAA, 0xAA, 0xAA};
      ASSERT_EQ(pal[i].Red, want.Red) << "entry " << i;
      ASSERT_EQ(pal[i].Green, want.Green) << "entry " << i;
      ASSERT_EQ(pal[i].Blue, want.Blue) << "entry " << i;
    }
  }
}

TEST_F(PaletteTest, GetPaletteReadsBackWhatSetPaletteWrote) {
  // Every 6-bit value in every component somewhere.
  RgbPalette written;
  for (int i = 0; i < 256; ++i) {
    written[i] = RgbColor{static_cast<uint8_t>(i & 63), static_cast<uint8_t>(63 - (i & 63)),
                          static_cast<uint8_t>((i >> 2) & 63)};
  }
  SetPalette(written, 0, 255);
  RgbPalette read;
  read.fill(RgbColor{0xFF, 0xFF, 0xFF});
  GetPalette(read, 0, 255);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(read[i].Red, written[i].Red) << "entry " << i;
    ASSERT_EQ(read[i].Green, written[i].Green) << "entry " << i;
    ASSERT_EQ(read[i].Blue, written[i].Blue) << "entry " << i;
  }
}

}  // namespace
