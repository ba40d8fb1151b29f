// Display timing from the CRTC, Sequencer and Misc Output registers, Input
// Status 1 against the machine clock, and what happens at vertical retrace.
// Expected values are worked out from the published mode 03h and 13h register
// tables: 100 character clocks a line, 449 lines, 31.47 kHz and 70.09 Hz.
#include "platform/vga/register_map.h"
#include "vga_fixture.h"

namespace platform::vga {
namespace {

struct ModeTimingCase {
  const char* what;
  const ModeRegisters* mode;
  VideoTiming expected;
};

TEST_F(VgaTest, StandardModesGiveSeventyHertz) {
  // clang-format off
  const ModeTimingCase cases[] = {
      // 100 x 8 dots at 25.175 MHz: 31777.56 ns a line, 449 lines: 14268123.14 ns.
      {.what = "mode 13h", .mode = &kMode13,
       .expected = {.dot_clock_hz = kClock25Hz, .dots_per_char = 8,
                    .chars_per_line = 100, .display_chars = 80,
                    .lines_per_frame = 449, .display_lines = 400,
                    .retrace_start_line = 412, .retrace_end_line = 414,
                    .line_ns = 31778, .frame_ns = 14268123}},
      // 100 x 9 dots at 28.322 MHz: 31777.42 ns a line: 14268060.17 ns a frame.
      {.what = "mode 03h", .mode = &kMode03,
       .expected = {.dot_clock_hz = kClock28Hz, .dots_per_char = 9,
                    .chars_per_line = 100, .display_chars = 80,
                    .lines_per_frame = 449, .display_lines = 400,
                    .retrace_start_line = 412, .retrace_end_line = 414,
                    .line_ns = 31777, .frame_ns = 14268060}},
  };
  // clang-format on
  for (const ModeTimingCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetMode(*c.mode);
    const VideoTiming t = vga().timing();
    EXPECT_EQ(t, c.expected);
    const double hz = 1e9 / static_cast<double>(t.frame_ns);
    EXPECT_NEAR(hz, 70.086, 0.001);
    // The vertical retrace takes 2 of the 449 lines.
    const double share = static_cast<double>(t.retrace_end_line - t.retrace_start_line) /
                         static_cast<double>(t.lines_per_frame);
    EXPECT_NEAR(share, 2.0 / 449.0, 1e-9);
  }
}

TEST_F(VgaTest, TheBoardStartsInColourTextTiming) {
  const VideoTiming at_power_on = vga().timing();
  EXPECT_EQ(In(0x3CC) & 0x01, 0x01);  // colour I/O at 3Dxh
  SetMode(kMode03);
  EXPECT_EQ(at_power_on, vga().timing());
}

// Times of the next rising and falling edges of a status bit, polling 3DAh as
// a program does (each read 50 ns).
struct Edge {
  Nanoseconds rise;
  Nanoseconds fall;
};

Edge NextPulse(Machine& m, uint8_t bit) {
  while (In(0x3DA) & bit) {
  }
  while (!(In(0x3DA) & bit)) {
  }
  const Nanoseconds rise = m.now();
  while (In(0x3DA) & bit) {
  }
  return {rise, m.now()};
}

TEST_F(VgaTest, StatusPortShowsTheRetraceOncePerFrame) {
  const ModeRegisters* modes[] = {&kMode13, &kMode03};
  for (const ModeRegisters* mode : modes) {
    SetMode(*mode);
    const VideoTiming t = vga().timing();
    const Edge first = NextPulse(machine_, kStatusRetrace);
    const Edge second = NextPulse(machine_, kStatusRetrace);
    EXPECT_NEAR(static_cast<double>(second.rise - first.rise), t.frame_ns, 100);
    EXPECT_NEAR(static_cast<double>(first.fall - first.rise), 2 * t.line_ns, 100);
  }
}

TEST_F(VgaTest, StatusPortShareOfRetraceAndDisplayInMode13h) {
  SetMode(kMode13);
  NextPulse(machine_, kStatusRetrace);
  const Nanoseconds end = machine_.now() + vga().timing().frame_ns;
  uint64_t reads = 0, retrace = 0, displayed = 0;
  while (machine_.now() < end) {
    const uint8_t s = In(0x3DA);
    ++reads;
    if (s & kStatusRetrace) ++retrace;
    if (!(s & kStatusDisplayOff)) ++displayed;
  }
  // 2 of 449 lines in retrace; 80 of 100 characters on 400 of 449 lines shown.
  EXPECT_NEAR(static_cast<double>(retrace) / reads, 2.0 / 449.0, 0.0002);
  EXPECT_NEAR(static_cast<double>(displayed) / reads, 0.8 * 400.0 / 449.0, 0.0005);
}

TEST_F(VgaTest, RetracesCountAtTheFrameRate) {
  SetMode(kMode13);
  const uint64_t before = vga().retraces();
  machine_.SafePoint(10 * kNsPerSecond);
  const uint64_t frames = vga().retraces() - before;
  EXPECT_GE(frames, 700u);
  EXPECT_LE(frames, 701u);
}

struct RetraceEndCase {
  uint16_t start;     // 10-bit retrace start
  uint8_t end_bits;   // CRTC 11h bits 0-3
  uint32_t end_line;  // first line after the retrace
};

TEST(VgaTiming, RetraceEndIsAFourBitCompare) {
  // clang-format off
  const RetraceEndCase cases[] = {
      {0x19C, 0x0E, 0x19E},  // the 400-line modes: two lines
      {0x1EA, 0x0C, 0x1EC},  // the 480-line modes
      {0x19C, 0x02, 0x1A2},  // low bits past the end: the next block of 16
      {0x19C, 0x0C, 0x1AC},  // equal low bits: a full 16 lines
      {0x0FF, 0x00, 0x100},
      {0x3FA, 0x0F, 0x3FF},
  };
  // clang-format on
  for (const RetraceEndCase& c : cases) {
    VgaState s;
    s.crtc[0x06] = 0xFF;
    s.crtc[0x07] = 0x21 | ((c.start >> 8) & 1) << 2 | ((c.start >> 9) & 1) << 7;
    s.crtc[0x10] = static_cast<uint8_t>(c.start);
    s.crtc[0x11] = c.end_bits;
    const VideoTiming t = ComputeTiming(s);
    EXPECT_EQ(t.retrace_start_line, c.start) << std::hex << c.start;
    EXPECT_EQ(t.retrace_end_line, c.end_line) << std::hex << c.start << " " << int{c.end_bits};
  }
}

struct ClockCase {
  const char* what;
  bool super_vga_extended;
  uint8_t misc;
  uint8_t clocking;  // Sequencer 01h
  uint32_t clock_hz;
  uint32_t dots_per_char;
};

TEST(VgaTiming, DotClockAndCharacterWidth) {
  // clang-format off
  const ClockCase cases[] = {
      {"25 MHz, 8 dots", false, 0x63, 0x01, kClock25Hz, 8},
      {"28 MHz, 9 dots", false, 0x67, 0x00, kClock28Hz, 9},
      {"40 columns: half clock, 9 dots", false, 0x67, 0x08, kClock28Hz, 18},
      {"320 wide: half clock, 8 dots", false, 0x63, 0x09, kClock25Hz, 16},
      {"clock 2 on a plain VGA", false, 0x6B, 0x01, kClock25Hz, 8},
      {"clock 2 in the extended mode", true, 0x6B, 0x01, kClock36Hz, 8},
      {"clock 3 in the extended mode", true, 0x6F, 0x01, kClock40Hz, 8},
  };
  // clang-format on
  for (const ClockCase& c : cases) {
    VgaState s;
    s.misc_output = c.misc;
    s.seq[0x01] = c.clocking;
    s.seq_extended_mode = c.super_vga_extended ? kExtendedModeWide : 0;
    const VideoTiming t = ComputeTiming(s);
    EXPECT_EQ(t.dot_clock_hz, c.clock_hz) << c.what;
    EXPECT_EQ(t.dots_per_char, c.dots_per_char) << c.what;
  }
}

TEST(VgaTiming, VerticalDivideByTwoDoublesTheLines) {
  VgaState s;
  s.crtc[0x06] = 0xBF;
  s.crtc[0x07] = 0x1F;
  s.crtc[0x10] = 0x9C;
  s.crtc[0x11] = 0x0E;
  s.crtc[0x12] = 0x8F;
  s.crtc[0x17] = 0xA3 | kModeControlVerticalByTwo;
  const VideoTiming t = ComputeTiming(s);
  EXPECT_EQ(t.lines_per_frame, 898u);
  EXPECT_EQ(t.display_lines, 800u);
  EXPECT_EQ(t.retrace_start_line, 824u);
  EXPECT_EQ(t.retrace_end_line, 828u);
}

TEST(VgaTiming, ClockArithmeticIsExact) {
  // 25.175 MHz: 1 s is 25175000 dots; the first time that reaches n dots.
  EXPECT_EQ(DotsIn(kNsPerSecond, kClock25Hz), 25175000u);
  EXPECT_EQ(DotsIn(3600 * kNsPerSecond + 1, kClock40Hz), 3600ull * 40000000);
  EXPECT_EQ(TimeForDots(800, kClock25Hz), 31778u);  // 31777.56 rounded up
  EXPECT_EQ(DotsIn(31777, kClock25Hz), 799u);
  EXPECT_EQ(DotsIn(31778, kClock25Hz), 800u);
  const uint64_t day = 86400ull * kClock28Hz;
  EXPECT_EQ(DotsIn(TimeForDots(day, kClock28Hz), kClock28Hz), day);
}

TEST_F(VgaTest, StartAddressAndPanningLatchAtTheNextRetrace) {
  SetMode(kMode13);
  NextPulse(machine_, kStatusRetrace);  // now in the display of a frame
  Crtc(0x0C, 0x12);
  Crtc(0x0D, 0x34);
  Attr(0x33, 0x03);
  EXPECT_EQ(vga().state().latched_start, 0x0000);
  EXPECT_EQ(vga().state().latched_pan, 0x00);
  while (!(In(0x3DA) & kStatusRetrace)) {
    EXPECT_EQ(vga().state().latched_start, 0x0000);
  }
  EXPECT_EQ(vga().state().latched_start, 0x1234);
  EXPECT_EQ(vga().state().latched_pan, 0x03);
  // A change during the retrace waits for the next one.
  Crtc(0x0C, 0x56);
  Attr(0x33, 0x05);
  EXPECT_EQ(vga().state().latched_start, 0x1234);
  NextPulse(machine_, kStatusRetrace);
  EXPECT_EQ(vga().state().latched_start, 0x5634);
  EXPECT_EQ(vga().state().latched_pan, 0x05);
}

TEST_F(VgaTest, ListenerRunsAtEachRetraceStart) {
  SetMode(kMode13);
  int calls = 0;
  bool saw_retrace = true;
  vga().set_retrace_listener([&] {
    ++calls;
    saw_retrace = saw_retrace && (vga().InputStatus1() & kStatusRetrace) != 0;
  });
  const uint64_t before = vga().retraces();
  for (int i = 0; i < 5; ++i) machine_.Hlt();  // the retrace is the only event
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(vga().retraces(), before + 5);
  EXPECT_TRUE(saw_retrace);
}

TEST_F(VgaTest, NewTimingKeepsTheBeamWhereItWas) {
  SetMode(kMode13);
  NextPulse(machine_, kStatusRetrace);  // returns as line 414 begins
  machine_.SafePoint(200 * vga().timing().line_ns + 5000);
  const Vga::BeamPosition before = vga().beam();
  EXPECT_EQ(before.line, 414u + 200 - 449);
  // 480-line vertical timing (as in mode 12h): total 20Bh, retrace 1EAh-1EBh.
  Crtc(0x11, 0x0C);
  EXPECT_EQ(vga().beam(), before);
  Crtc(0x06, 0x0B);
  Crtc(0x07, 0x3E);
  Crtc(0x10, 0xEA);
  Crtc(0x12, 0xDF);
  Crtc(0x11, 0x8C);
  const Vga::BeamPosition after = vga().beam();
  EXPECT_EQ(after.line, before.line);
  const VideoTiming t = vga().timing();
  EXPECT_EQ(t.lines_per_frame, 525u);
  EXPECT_EQ(t.retrace_start_line, 490u);
  EXPECT_EQ(t.retrace_end_line, 492u);
  // The next retrace begins at line 490 of this same frame, and then every
  // 525 lines: 16683217 ns, 59.94 Hz.
  const Nanoseconds changed = machine_.now();
  const Edge first = NextPulse(machine_, kStatusRetrace);
  EXPECT_NEAR(static_cast<double>(first.rise - changed),
              static_cast<double>((490 - after.line) * t.line_ns), 2 * t.line_ns);
  const Edge second = NextPulse(machine_, kStatusRetrace);
  EXPECT_EQ(t.frame_ns, 16683217u);
  EXPECT_NEAR(static_cast<double>(second.rise - first.rise), 16683217.0, 100);
}

TEST_F(VgaTest, SyncDisabledHidesTheRetrace) {
  SetMode(kMode13);
  Crtc(0x17, 0x23);
  const Nanoseconds end = machine_.now() + 2 * vga().timing().frame_ns;
  while (machine_.now() < end) ASSERT_EQ(In(0x3DA) & kStatusRetrace, 0);
}

TEST_F(VgaTest, SyncSwitchedInTheRetraceShowsAtOnce) {
  SetMode(kMode13);
  while (!(In(0x3DA) & kStatusRetrace)) {
  }
  // Still inside the two retrace lines: the port answers with the new sync
  // setting from the next read on, on whichever edge of the beam it falls.
  Crtc(0x17, 0x23);
  EXPECT_EQ(In(0x3DA) & kStatusRetrace, 0);
  Crtc(0x17, 0xA3);
  EXPECT_EQ(In(0x3DA) & kStatusRetrace, kStatusRetrace);
}

// Polls of the status port are answered by the bus while nothing they depend
// on changes; these are the changes it must not miss.
TEST_F(VgaTest, EveryStatusReadPutsTheAttributeFlipFlopBackToTheIndex) {
  SetMode(kMode13);
  for (int i = 0; i < 3; ++i) {
    In(0x3DA);
    EXPECT_FALSE(vga().state().attr_expect_data);
    Out(0x3C0, 0x31);  // an index: the flip-flop now expects data
    ASSERT_TRUE(vga().state().attr_expect_data);
  }
  In(0x3DA);
  EXPECT_FALSE(vga().state().attr_expect_data);
}

TEST_F(VgaTest, PokedRegistersShowAtTheNextStatusRead) {
  SetMode(kMode13);
  while (!(In(0x3DA) & kStatusRetrace)) {
  }
  vga().state_for_test().crtc[0x17] &= 0x7F;  // sync off
  EXPECT_EQ(In(0x3DA) & kStatusRetrace, 0);
}

TEST_F(VgaTest, ADeviceInFrontOfTheAdapterSeesEveryStatusRead) {
  SetMode(kMode13);
  In(0x3DA);
  In(0x3DA);
  const PortDevice adapter = machine_.ports().DeviceAt(0x3DA);
  struct Counter {
    PortDevice next;
    int reads = 0;
  } counter{adapter};
  machine_.ports().Map(0x3DA, 0x3DA,
                       PortDevice{&counter,
                                  [](void* self, uint16_t port) {
                                    auto* c = static_cast<Counter*>(self);
                                    ++c->reads;
                                    return c->next.read(c->next.device, port);
                                  },
                                  adapter.write});
  for (int i = 0; i < 10; ++i) In(0x3DA);
  EXPECT_EQ(counter.reads, 10);
}

TEST_F(VgaTest, RetraceStartBeyondTheTotalNeverComes) {
  SetMode(kMode13);
  Crtc(0x11, 0x0E);
  Crtc(0x07, 0x1F | 0x80);  // retrace start 39Ch, total 1BFh
  const uint64_t before = vga().retraces();
  machine_.SafePoint(kNsPerSecond);
  EXPECT_EQ(vga().retraces(), before);
  EXPECT_THROW(machine_.Hlt(), MachineFault);
}

TEST_F(VgaTest, PeekingTheStatusLeavesTheFlipFlop) {
  In(0x3DA);
  Out(0x3C0, 0x31);
  vga().InputStatus1();
  Out(0x3C0, 0x09);
  EXPECT_EQ(vga().state().attr[0x11], 0x09);
}

}  // namespace
}  // namespace platform::vga
