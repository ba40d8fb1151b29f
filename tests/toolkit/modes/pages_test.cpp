// Page selection, flips in step with the vertical retrace, the display start
// with panning, and page copies through the latches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/bus.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

class PagesTest : public ToolkitPc {
 protected:
  // The start address latched at each retrace from now on.
  void WatchRetraces() {
    latched_.clear();
    pc().vga().set_retrace_listener([this] { latched_.push_back(vga().latched_start); });
  }
  bool InRetrace() { return (pc().vga().InputStatus1() & 0x08) != 0; }
  // At the start of a retrace: on its first scan line.
  bool AtRetraceStart() {
    return InRetrace() && pc().vga().beam().line == pc().vga().timing().retrace_start_line;
  }
  std::vector<uint16_t> latched_;
};

TEST_F(PagesTest, SetActivePageClampsAndLeavesTheDisplay) {
  Boot("vga");
  InitUnchained();
  struct Case {
    uint8_t page, expected;
    uint16_t segment;
  } cases[] = {{0, 0, 0xA000}, {1, 1, 0xA3E8}, {2, 2, 0xA7D0}, {3, 3, 0xABB8}, {200, 3, 0xABB8}};
  for (const Case& c : cases) {
    SetActivePage(c.page);
    EXPECT_EQ(ScreenState.ActivePage, c.expected) << int(c.page);
    EXPECT_EQ(ScreenState.ActiveSegment, c.segment) << int(c.page);
    EXPECT_EQ(ScreenState.VisualSegment, 0xA000) << int(c.page);
    EXPECT_EQ(StartAddress(), 0) << int(c.page);
  }
}

TEST_F(PagesTest, ShowPageClampsToTheLastPage) {
  Boot("vga");
  InitUnchained();
  ShowPage(5);
  EXPECT_EQ(ScreenState.ActivePage, 3);
  EXPECT_EQ(ScreenState.ActiveSegment, 0xABB8);
  EXPECT_EQ(ScreenState.VisualSegment, 0xABB8);
  EXPECT_EQ(StartAddress(), 48000);
  EXPECT_EQ(Crtc(0x0C), 0xBB);
  EXPECT_EQ(Crtc(0x0D), 0x80);
}

TEST_F(PagesTest, ShowPageReturnsAtTheRetraceThatTakesTheNewStart) {
  Boot("vga");
  InitUnchained();
  // From the middle of a frame.
  WatchRetraces();
  ShowPage(2);
  EXPECT_TRUE(AtRetraceStart());
  ASSERT_EQ(latched_.size(), 1u) << "exactly one retrace began during the call";
  EXPECT_EQ(latched_[0], 32000);
  // From inside a retrace (the previous flip returned at one): the start is
  // written during that retrace, so it takes effect only at the next.
  ASSERT_TRUE(InRetrace());
  WatchRetraces();
  ShowPage(1);
  EXPECT_TRUE(AtRetraceStart());
  ASSERT_EQ(latched_.size(), 1u);
  EXPECT_EQ(latched_[0], 16000);
  EXPECT_EQ(vga().latched_start, 16000);
}

TEST_F(PagesTest, FlipsInALoopComeOnePerFrame) {
  Boot("vga");
  InitUnchained();
  WatchRetraces();
  for (int i = 0; i < 8; ++i) ShowPage(static_cast<uint8_t>(i & 3));
  EXPECT_EQ(latched_, (std::vector<uint16_t>{0, 16000, 32000, 48000, 0, 16000, 32000, 48000}));
}

TEST_F(PagesTest, SuperVgaSecondPageStartsAt64000) {
  Boot("svga");
  ScreenState.Has512K = true;
  ASSERT_TRUE(InitSuperVga(0));
  ShowPage(1);
  EXPECT_EQ(StartAddress(), 64000);
  EXPECT_EQ(ScreenState.ActiveSegment, 0xAFA0);
  EXPECT_EQ(ScreenState.VisualSegment, 0xAFA0);
  EXPECT_EQ(vga().latched_start, 64000);
}

TEST_F(PagesTest, SetDisplayStartPansByPixels) {
  struct Case {
    uint16_t start;
    uint8_t pan, register_value;
  } cases[] = {{80, 0, 0}, {123, 1, 2}, {4000, 3, 6}, {16000 + 80 * 5, 9, 2}, {7, 15, 14}};
  Boot("vga");
  InitUnchained();
  for (const Case& c : cases) {
    WatchRetraces();
    SetDisplayStart(c.start, c.pan);
    const std::string what = "start " + std::to_string(c.start) + " pan " + std::to_string(c.pan);
    EXPECT_EQ(StartAddress(), c.start) << what;
    EXPECT_EQ(vga().attr[0x13], c.register_value) << what;
    EXPECT_EQ(vga().attr_index & 0x20, 0x20) << what << ": the screen stays on";
    EXPECT_TRUE(AtRetraceStart()) << what;
    ASSERT_FALSE(latched_.empty()) << what;
    EXPECT_EQ(latched_.back(), c.start) << what;
    EXPECT_EQ(vga().latched_pan, c.register_value) << what;
  }
  EXPECT_EQ(ScreenState.VisualSegment, 0xA000) << "the screen state is not touched";
  EXPECT_EQ(ScreenState.ActivePage, 0);
}

class CopyPageTest : public PagesTest {
 protected:
  // Page `page` of the 320x200 mode filled in every plane with its own pattern.
  void FillPage(uint8_t page, uint8_t seed) {
    SetActivePage(page);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) PutPixel(x, y, static_cast<uint8_t>(x * 7 + y * 3 + seed));
    }
  }
  bool PagesEqual(int a, int b, uint32_t page_bytes) {
    for (int plane = 0; plane < 4; ++plane) {
      for (uint32_t i = 0; i < page_bytes; ++i) {
        if (pc().vga().PeekPlane(plane, a * page_bytes + i) !=
            pc().vga().PeekPlane(plane, b * page_bytes + i)) {
          return false;
        }
      }
    }
    return true;
  }
};

TEST_F(CopyPageTest, CopiesAllPlanesAndRestoresTheModeRegister) {
  Boot("vga");
  InitUnchained();
  for (uint8_t p = 0; p < 4; ++p) FillPage(p, static_cast<uint8_t>(p * 50));
  ASSERT_FALSE(PagesEqual(0, 1, 16000));
  const uint8_t mode = Gc(0x05);
  CopyPage(1, 0);
  EXPECT_TRUE(PagesEqual(0, 1, 16000));
  EXPECT_EQ(Gc(0x05), mode);
  EXPECT_EQ(Seq(0x02), 0x0F);
  EXPECT_TRUE(platform::Machine::Current().interrupts_enabled());
  // Pages 2 and 3 are untouched; a copy onto itself changes nothing; 9 means page 3.
  SetActivePage(2);
  EXPECT_EQ(GetPixel(10, 10), static_cast<uint8_t>(70 + 30 + 100));
  CopyPage(2, 2);
  EXPECT_EQ(GetPixel(10, 10), static_cast<uint8_t>(70 + 30 + 100));
  CopyPage(9, 2);
  EXPECT_TRUE(PagesEqual(2, 3, 16000));
  // The pixels read back through the normal path after the copy.
  SetActivePage(0);
  EXPECT_EQ(GetPixel(319, 199), static_cast<uint8_t>(319 * 7 + 199 * 3 + 50));
}

TEST_F(CopyPageTest, KeepsTheOtherModeBitsAsFound) {
  Boot("vga");
  InitUnchained();
  FillPage(1, 9);
  platform::OutW(0x3CE, 0x4005 | 0x0800);  // read mode 1 set beforehand, 256-colour bit
  CopyPage(1, 0);
  EXPECT_EQ(Gc(0x05), 0x48);
  platform::OutW(0x3CE, 0x4005);
  EXPECT_TRUE(PagesEqual(0, 1, 16000));
}

TEST_F(CopyPageTest, SuperVgaPagesAcrossTheWideWindow) {
  Boot("svga");
  ScreenState.Has512K = true;
  ASSERT_TRUE(InitSuperVga(0));
  SetActivePage(1);
  for (int y = 0; y < 400; y += 3) {
    for (int x = 0; x < 640; x += 5) PutPixel(x, y, static_cast<uint8_t>(x + y));
  }
  CopyPage(1, 0);
  EXPECT_TRUE(PagesEqual(0, 1, 64000));
  EXPECT_EQ(pc().vga().PeekPlane(0, 0), 0);
  EXPECT_EQ(pc().vga().PeekPlane(1, 160 * 3 + 1), static_cast<uint8_t>(5 + 3));
}

}  // namespace
}  // namespace toolkit_testing
