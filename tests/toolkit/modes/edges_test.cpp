// The modes unit at its edges: page counts where a page divides 64 KB exactly,
// and every display combination code the VGA detection may meet.
#include <gtest/gtest.h>

#include "platform/core/bus.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

class ModesEdgesTest : public ToolkitPc {};

TEST_F(ModesEdgesTest, PagesThatDivide64KExactlyAreAllCounted) {
  // Pages of line width / 4 * height bytes, as many as fit whole into 64 KB.
  // SetModeSize only ever widens the lines, so the narrower ones are set first.
  struct Case {
    uint16_t line_width, width, height;
    uint16_t paragraphs;
    uint8_t last_page;
  } cases[] = {
      {256, 256, 256, 1024, 3}, {256, 256, 512, 2048, 1}, {256, 256, 128, 512, 7},
      {256, 256, 255, 1020, 3}, {320, 320, 200, 1000, 3}, {320, 256, 256, 1280, 2},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.line_width) + " wide lines, " +
                             std::to_string(c.width) + "x" + std::to_string(c.height);
    Boot("vga");
    InitUnchained();
    ScreenState.LineWidth = c.line_width;
    SetModeSize(c.width, c.height);
    EXPECT_EQ(ScreenState.LineWidth, c.line_width) << what;
    EXPECT_EQ(ScreenState.PageParagraphs, c.paragraphs) << what;
    EXPECT_EQ(ScreenState.LastPage, c.last_page) << what;
    SetActivePage(c.last_page);
    EXPECT_EQ(ScreenState.ActivePage, c.last_page) << what;
    EXPECT_EQ(ScreenState.ActiveSegment, 0xA000 + c.last_page * c.paragraphs) << what;
  }
}

TEST_F(ModesEdgesTest, DetectionTakesTheVgaDisplayCodes) {
  // int 10h 1A00h answers AL=1Ah and the active display's code in BL: 07h and
  // 08h are VGA with a monochrome or colour display, 0Ah to 0Ch MCGA.
  struct Case {
    uint8_t al, bl;
    bool vga_present;
  } cases[] = {
      {0x1A, 0x06, false}, {0x1A, 0x07, true},  {0x1A, 0x08, true},  {0x1A, 0x09, false},
      {0x1A, 0x0A, true},  {0x1A, 0x0B, true},  {0x1A, 0x0C, true},  {0x1A, 0x0D, false},
      {0x1A, 0xFF, false}, {0x00, 0x08, false}, {0x00, 0x0C, false},
  };
  Boot("vga");
  platform::Machine& m = pc().machine();
  const platform::FarPtr bios = m.GetVector(0x10);
  Case answer{};
  m.SetVector(0x10, m.RegisterHandler("display code", [&m, bios, &answer](platform::Registers& r) {
    if (r.ax != 0x1A00) {
      m.CallFar(bios, r);
      return;
    }
    r.set_al(answer.al);
    r.set_bl(answer.bl);
    r.set_bh(0);
  }));
  for (const Case& c : cases) {
    answer = c;
    InitModes();
    EXPECT_EQ(ScreenState.VgaPresent, c.vga_present)
        << "AL " << std::hex << int{c.al} << ", BL " << int{c.bl};
  }
  m.SetVector(0x10, bios);  // the handler refers to this test's locals
}

}  // namespace
}  // namespace toolkit_testing
