// The adapter as it is switched on: the board has been scanning since, so the
// first frame already shows the POST's 80x25 text screen where the next
// retrace would put it, not one pixel off until then.
#include "platform/vga/scanout.h"
#include "tests/platform/vga/vga_fixture.h"

namespace platform::vga {
namespace {

using PowerOn = VgaTest;

TEST_F(PowerOn, TheStartAndPanningAreLatchedFromTheFirstInstant) {
  const VgaState& s = vga().state();
  EXPECT_EQ(vga().retraces(), 0u);
  EXPECT_EQ(s.latched_start, 0);
  EXPECT_EQ(s.latched_pan, 8) << "9-dot text: panning 8 shows the cell's first dot first";
  EXPECT_EQ(s.latched_pan, s.attr[0x13] & 0x0F);
}

TEST_F(PowerOn, TheFirstFrameEqualsTheFrameAfterTheFirstRetrace) {
  // A column of full blocks at the screen's left edge, in a font with one glyph.
  std::vector<uint8_t> text(2 * 80 * 25, 0);
  for (int row = 0; row < 25; ++row) {
    text[2 * row * 80] = 0xDB;
    text[2 * row * 80 + 1] = 0x0F;
  }
  std::vector<uint8_t> chars, attrs;
  for (size_t i = 0; i < text.size(); i += 2) {
    chars.push_back(text[i]);
    attrs.push_back(text[i + 1]);
    chars.push_back(0);  // odd/even: even offsets in plane 0, odd in plane 1
    attrs.push_back(0);
  }
  vga().LoadPlane(0, 0, chars);
  vga().LoadPlane(1, 0, attrs);
  vga().LoadPlane(2, 0xDB * 32, std::vector<uint8_t>(16, 0xFF));
  // Attribute 0Fh's colour (palette register 0Fh holds 3Fh) white in the DAC.
  Out(0x3C8, 0x3F);
  for (int i = 0; i < 3; ++i) Out(0x3C9, 63);

  Frame first, after_retrace;
  RenderFrame(vga().state(), 0, first);
  ASSERT_EQ(first.width, 720);
  while (vga().retraces() == 0) machine_.Hlt();
  RenderFrame(vga().state(), 0, after_retrace);
  EXPECT_EQ(first.pixels, after_retrace.pixels);
  // The block starts at the picture's first dot; a line-graphics code repeats its
  // 8th dot in the 9th, and the next cell is blank.
  EXPECT_EQ(first.pixels[0], 0xFFFFFFu);
  EXPECT_EQ(first.pixels[8], first.pixels[0]);
  EXPECT_EQ(first.pixels[9], 0u);
}

}  // namespace
}  // namespace platform::vga
