// The displayed picture: drawn through the toolkit, rendered from the
// adapter's registers and memory, compared with pixels computed here.
#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

// What the page should hold, drawn in parallel with the toolkit.
struct Model {
  int width, height;
  std::vector<uint8_t> pixels;
  Model(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void Box(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) pixels[static_cast<size_t>(y) * width + x] = colour;
    }
  }
  void Pixel(int x, int y, uint8_t colour) { pixels[static_cast<size_t>(y) * width + x] = colour; }
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class PictureTest : public ToolkitPc {
 protected:
  // A test picture in the default colours 1-15: boxes at the corners and in
  // the middle, a diagonal of single pixels, the four edge columns and rows.
  void DrawPicture(Model& m) {
    const int w = m.width, h = m.height;
    auto box = [&](int x1, int y1, int x2, int y2, uint8_t colour) {
      ScreenState.DrawColor = colour;
      FillBox(static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
              static_cast<uint16_t>(y2));
      m.Box(x1, y1, x2, y2, colour);
    };
    auto pixel = [&](int x, int y, uint8_t colour) {
      PutPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour);
      m.Pixel(x, y, colour);
    };
    box(0, 0, 10, 6, 9);
    box(w - 13, 0, w - 1, 4, 10);
    box(0, h - 5, 6, h - 1, 11);
    box(w - 7, h - 3, w - 1, h - 1, 12);
    box(w / 3, h / 3, w / 3 + 21, h / 3 + 9, 14);
    for (int i = 0; i < h && i < w; i += 3) pixel(i, i, static_cast<uint8_t>(1 + i % 15));
    for (int y = 8; y < h - 8; y += 2) {
      pixel(0, y, 13);
      pixel(w - 1, y, 15);
    }
  }

  // Each pixel row fills `repeat` scan lines.
  void ExpectShown(const Model& m, int repeat, const std::string& what) {
    const platform::vga::Frame f = Render();
    ASSERT_EQ(f.width, m.width) << what;
    ASSERT_EQ(f.height, m.height * repeat) << what;
    int wrong = 0;
    for (int y = 0; y < f.height && wrong < 5; ++y) {
      for (int x = 0; x < f.width && wrong < 5; ++x) {
        const uint32_t want = DefaultColour(m.At(x, y / repeat));
        const uint32_t got = f.pixels[static_cast<size_t>(y) * f.width + x];
        if (got != want) {
          ADD_FAILURE() << what << ": (" << x << ", " << y << ") shows " << std::hex << got
                        << ", expected " << want;
          ++wrong;
        }
      }
    }
  }
};

TEST_F(PictureTest, Unchained320x200) {
  Boot("vga");
  InitUnchained();
  Model m(320, 200);
  DrawPicture(m);
  ExpectShown(m, 2, "320x200");
}

TEST_F(PictureTest, TableModesRepeatTheirLines) {
  struct Case {
    int8_t number;
    int height, repeat;
  } cases[] = {{0, 100, 4}, {1, 175, 2}, {3, 240, 2}, {7, 480, 1}, {8, 560, 1}};
  for (const Case& c : cases) {
    Boot("vga");
    InitUnchained();
    SetMode(c.number);
    Model m(320, c.height);
    DrawPicture(m);
    ExpectShown(m, c.repeat, "mode " + std::to_string(c.number));
  }
}

TEST_F(PictureTest, FreeSizes) {
  struct Case {
    int width, height, repeat;
  } cases[] = {{256, 256, 2}, {360, 480, 1}, {240, 10, 32}};
  for (const Case& c : cases) {
    Boot("vga");
    InitUnchained();
    SetModeSize(static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height));
    Model m(c.width, c.height);
    if (c.height < 20) {
      ScreenState.DrawColor = 10;
      FillBox(3, 2, 200, 7);
      m.Box(3, 2, 200, 7, 10);
      PutPixel(239, 9, 12);
      m.Pixel(239, 9, 12);
    } else {
      DrawPicture(m);
    }
    ExpectShown(m, c.repeat, std::to_string(c.width) + "x" + std::to_string(c.height));
  }
}

TEST_F(PictureTest, SuperVgaSecondPage) {
  Boot("svga");
  ScreenState.Has512K = true;
  ASSERT_TRUE(InitSuperVga(0));
  Model first(640, 400);
  DrawPicture(first);
  SetActivePage(1);
  Model second(640, 400);
  ScreenState.DrawColor = 7;
  FillBox(0, 0, 639, 399);
  second.Box(0, 0, 639, 399, 7);
  DrawPicture(second);
  ExpectShown(first, 1, "640x400 page 0");
  ShowPage(1);
  ExpectShown(second, 1, "640x400 page 1");
  ShowPage(0);
  ExpectShown(first, 1, "640x400 page 0 again");
}

TEST_F(PictureTest, DisplayStartScrollsByLinesAndPansByPixels) {
  Boot("vga");
  InitUnchained();
  // Pages 0 and 1 as one tall picture: a colour per row band and per column band.
  Model tall(320, 400);
  for (int y = 0; y < 400; ++y) {
    SetActivePage(static_cast<uint8_t>(y / 200));
    for (int x = 0; x < 320; ++x) {
      const auto colour = static_cast<uint8_t>(1 + (y / 3 + x / 5) % 15);
      PutPixel(x, y % 200, colour);
      tall.Pixel(x, y, colour);
    }
  }
  struct Case {
    int line;
    uint8_t pan;
  } cases[] = {{0, 0}, {5, 0}, {199, 0}, {200, 0}, {17, 1}, {40, 3}};
  for (const Case& c : cases) {
    SetDisplayStart(static_cast<uint16_t>(c.line * 80), c.pan);
    const platform::vga::Frame f = Render();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 400);
    int wrong = 0;
    // The picture from line `line`, shifted left by `pan` pixels (the last
    // columns show the next bytes of memory, so they are left out).
    for (int y = 0; y < 400 && wrong < 5; ++y) {
      const int row = c.line + y / 2;
      if (row >= 400) break;
      for (int x = 0; x + c.pan < 320 && wrong < 5; ++x) {
        const uint32_t want = DefaultColour(tall.At(x + c.pan, row));
        if (f.pixels[static_cast<size_t>(y) * 320 + x] != want) {
          ADD_FAILURE() << "line " << c.line << " pan " << int(c.pan) << ": (" << x << ", " << y
                        << ")";
          ++wrong;
        }
      }
    }
  }
}

}  // namespace
}  // namespace toolkit_testing
