// The CRTC fields timing and scan-out both decode, against the bit layout of
// the IBM VGA's registers: each overflow bit lands in its own place.
#include <gtest/gtest.h>

#include "platform/vga/registers.h"
#include "tests/support/builders.h"

namespace platform::vga {
namespace {

struct Case {
  const char* what;
  CrtcRegs crtc;
  uint32_t total, display_end, retrace_start, blank_start, line_compare;
};

CrtcRegs WithVertical(uint8_t overflow, uint8_t max_scan, uint8_t low) {
  CrtcRegs c{};
  c[kCrtcOverflow] = overflow;
  c[kCrtcMaxScanLine] = max_scan;
  for (uint8_t index : {kCrtcVerticalTotal, kCrtcVerticalDisplayEnd, kCrtcVerticalRetraceStart,
                        kCrtcVerticalBlankStart, kCrtcLineCompare}) {
    c[index] = low;
  }
  return c;
}

TEST(CrtcFields, VerticalValuesTakeTheirOverflowBits) {
  const Case cases[] = {
      // Mode 13h: 449 lines (1BFh + 2), 400 shown, retrace at 19Ch, blank at 196h,
      // line compare 3FFh (past every line).
      {"mode 13h", support::kStandardMode13.crtc, 0x1BF, 0x18F, 0x19C, 0x196, 0x3FF},
      {"bit 8 of each, from 07h bits 0-4", WithVertical(0x1F, 0x00, 0x00), 0x100, 0x100, 0x100,
       0x100, 0x100},
      {"bit 9 of each, from 07h bits 5-7 and 09h bits 5-6", WithVertical(0xE0, 0x60, 0x00), 0x200,
       0x200, 0x200, 0x200, 0x200},
      {"low bytes only", WithVertical(0x00, 0x9F, 0xA5), 0xA5, 0xA5, 0xA5, 0xA5, 0xA5},
      {"total alone", WithVertical(0x21, 0x00, 0x01), 0x301, 0x001, 0x001, 0x001, 0x001},
      {"display end alone", WithVertical(0x42, 0x00, 0x01), 0x001, 0x301, 0x001, 0x001, 0x001},
      {"retrace start alone", WithVertical(0x84, 0x00, 0x01), 0x001, 0x001, 0x301, 0x001, 0x001},
      {"blank start alone", WithVertical(0x08, 0x20, 0x01), 0x001, 0x001, 0x001, 0x301, 0x001},
      {"line compare alone", WithVertical(0x10, 0x40, 0x01), 0x001, 0x001, 0x001, 0x001, 0x301},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerticalTotal(c.crtc), c.total) << c.what;
    EXPECT_EQ(VerticalDisplayEnd(c.crtc), c.display_end) << c.what;
    EXPECT_EQ(VerticalRetraceStart(c.crtc), c.retrace_start) << c.what;
    EXPECT_EQ(VerticalBlankStart(c.crtc), c.blank_start) << c.what;
    EXPECT_EQ(LineCompare(c.crtc), c.line_compare) << c.what;
  }
}

TEST(CrtcFields, RowAndAddressFieldsOfTheStandardModes) {
  constexpr CrtcRegs text = support::kStandardMode03.crtc;
  constexpr CrtcRegs mode13 = support::kStandardMode13.crtc;
  static_assert(HorizontalTotal(text) == 100 && HorizontalDisplayed(text) == 80);
  static_assert(MaxScanLine(text) == 15 && !DoubleScan(text));     // 16-line cells
  static_assert(MaxScanLine(mode13) == 1 && !DoubleScan(mode13));  // each line twice
  static_assert(RowOffset(mode13) == 80);                          // 28h: 80 counter steps per row
  static_assert(VerticalRetraceEnd(mode13) == 0x0E && !VerticalByTwo(mode13));

  CrtcRegs c{};
  c[kCrtcStartHigh] = 0x12;
  c[kCrtcStartLow] = 0x34;
  c[kCrtcCursorHigh] = 0x07;
  c[kCrtcCursorLow] = 0xD0;
  c[kCrtcPresetRowScan] = 0x6B;  // byte panning 3, row scan 11
  c[kCrtcMaxScanLine] = 0x87;    // double scan, 8-line rows
  c[kCrtcModeControl] = 0x04;
  EXPECT_EQ(StartAddress(c), 0x1234);
  EXPECT_EQ(CursorLocation(c), 0x07D0u);
  EXPECT_EQ(BytePanning(c), 3u);
  EXPECT_EQ(PresetRowScan(c), 11);
  EXPECT_EQ(MaxScanLine(c), 7);
  EXPECT_TRUE(DoubleScan(c));
  EXPECT_TRUE(VerticalByTwo(c));
}

TEST(CrtcFields, ClockingMode) {
  constexpr SequencerRegs text = support::kStandardMode03.seq;
  constexpr SequencerRegs mode13 = support::kStandardMode13.seq;
  static_assert(!EightDotClocks(text) && !HalfDotClock(text));  // 9-dot cells
  static_assert(EightDotClocks(mode13) && !HalfDotClock(mode13));
  SequencerRegs half{};
  half[kSeqClocking] = 0x08;
  EXPECT_TRUE(HalfDotClock(half));
  EXPECT_FALSE(EightDotClocks(half));
}

}  // namespace
}  // namespace platform::vga
