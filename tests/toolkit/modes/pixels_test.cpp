// PutPixel, GetPixel and ClearPage against the planes, in every kind of mode.
#include <gtest/gtest.h>

#include "platform/core/bus.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

class PixelsTest : public ToolkitPc {};

enum class Enter { kTable, kSize, kSuper };

TEST_F(PixelsTest, PutAndGetAgreeWithThePlanesInEveryMode) {
  struct Case {
    const char* name;
    Enter enter;
    int8_t number;
    uint16_t width, height;
    uint16_t bytes_per_line;
  } cases[] = {
      {"mode 0", Enter::kTable, 0, 0, 0, 80},       {"mode 1", Enter::kTable, 1, 0, 0, 80},
      {"mode 2", Enter::kTable, 2, 0, 0, 80},       {"mode 3", Enter::kTable, 3, 0, 0, 80},
      {"mode 4", Enter::kTable, 4, 0, 0, 80},       {"mode 5", Enter::kTable, 5, 0, 0, 80},
      {"mode 6", Enter::kTable, 6, 0, 0, 80},       {"mode 7", Enter::kTable, 7, 0, 0, 80},
      {"mode 8", Enter::kTable, 8, 0, 0, 80},       {"360x480", Enter::kSize, 9, 360, 480, 90},
      {"256x256", Enter::kSize, 9, 256, 256, 80},   {"640x400", Enter::kSuper, 6, 0, 0, 160},
      {"720x200", Enter::kSuper, 9, 720, 200, 180},
  };
  for (const Case& c : cases) {
    Boot("svga");
    if (c.enter == Enter::kSuper) {
      ASSERT_TRUE(InitSuperVga(0));
    } else {
      InitUnchained();
    }
    if (c.enter == Enter::kTable) {
      SetMode(c.number);
    } else if (c.number == 9) {
      SetModeSize(c.width, c.height);
    }
    const uint16_t max_x = ScreenState.MaxX, max_y = ScreenState.MaxY;
    const struct {
      uint16_t x, y;
    } points[] = {{0, 0},
                  {1, 0},
                  {2, 1},
                  {3, 2},
                  {4, 3},
                  {max_x, 0},
                  {0, max_y},
                  {max_x, max_y},
                  {static_cast<uint16_t>(max_x / 2), static_cast<uint16_t>(max_y / 3)}};
    uint8_t colour = 1;
    for (const auto& p : points) {
      PutPixel(p.x, p.y, colour);
      EXPECT_EQ(Seq(0x02), 1 << (p.x & 3)) << c.name;
      const uint32_t offset = static_cast<uint32_t>(p.y) * c.bytes_per_line + p.x / 4;
      EXPECT_EQ(pc().vga().PeekPlane(p.x & 3, offset), colour)
          << c.name << " (" << p.x << ", " << p.y << ")";
      for (int other = 0; other < 4; ++other) {
        if (other == (p.x & 3)) continue;
        EXPECT_NE(pc().vga().PeekPlane(other, offset), colour)
            << c.name << " (" << p.x << ", " << p.y << ") plane " << other;
      }
      ++colour;
    }
    colour = 1;
    for (const auto& p : points) {
      EXPECT_EQ(GetPixel(p.x, p.y), colour) << c.name << " (" << p.x << ", " << p.y << ")";
      EXPECT_EQ(Gc(0x04), p.x & 3) << c.name;
      ++colour;
    }
  }
}

TEST_F(PixelsTest, PlaneAndOffsetOfTheFirstPixels) {
  Boot("vga");
  InitUnchained();
  PutPixel(3, 0, 0x33);
  EXPECT_EQ(Seq(0x02), 0x08);
  EXPECT_EQ(pc().vga().PeekPlane(3, 0), 0x33);
  PutPixel(4, 0, 0x44);
  EXPECT_EQ(Seq(0x02), 0x01);
  EXPECT_EQ(pc().vga().PeekPlane(0, 1), 0x44);
  // Page 1 begins at A3E8h:0000h, byte 16000 of each plane.
  SetActivePage(1);
  PutPixel(0, 0, 0x55);
  EXPECT_EQ(pc().vga().PeekPlane(0, 16000), 0x55);
  EXPECT_EQ(platform::ReadMem8(platform::FarPtr{0xA3E8, 0}), 0x55) << "read map is plane 0";
}

TEST_F(PixelsTest, NothingIsClipped) {
  Boot("vga");
  InitUnchained();
  // X = 320 is the first pixel of the next line; Y = 200 the first line of page 1.
  PutPixel(320, 0, 9);
  EXPECT_EQ(GetPixel(0, 1), 9);
  PutPixel(0, 200, 8);
  SetActivePage(1);
  EXPECT_EQ(GetPixel(0, 0), 8);
}

TEST_F(PixelsTest, ClearPageTouchesOnlyItsPage) {
  Boot("vga");
  InitUnchained();
  SetPlaneMask(0x0F);
  EXPECT_EQ(Seq(0x02), 0x0F);
  platform::FillMem16(platform::FarPtr{0xA000, 0}, 32768, 0xA5A5);
  SetPlaneMask(0x02);
  EXPECT_EQ(Seq(0x02), 0x02);
  SetActivePage(2);
  ClearPage();
  EXPECT_EQ(Seq(0x02), 0x0F);
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t offset : {0u, 15999u, 31999u, 32000u, 40000u, 47999u, 48000u, 65535u}) {
      const bool inside = offset >= 32000 && offset < 48000;
      EXPECT_EQ(pc().vga().PeekPlane(plane, offset), inside ? 0 : 0xA5)
          << "plane " << plane << " offset " << offset;
    }
    uint32_t cleared = 0;
    for (uint32_t offset = 0; offset < 65536; ++offset) {
      if (pc().vga().PeekPlane(plane, offset) == 0) ++cleared;
    }
    EXPECT_EQ(cleared, 16000u) << "plane " << plane;
  }
}

}  // namespace
}  // namespace toolkit_testing
