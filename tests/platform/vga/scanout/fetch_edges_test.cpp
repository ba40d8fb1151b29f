// The two edges of a 256-colour scan line's fetches: pel panning pulls in one
// more character clock than the line shows, and a line whose fetches run past
// the end of a plane continues at address 0. Expected pixels come from the CRTC's
// address counter as the IBM VGA reference describes it, not from scan-out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/vga/scanout.h"
#include "tests/platform/vga/scanout/vga_modes.h"

namespace platform::vga {
namespace {

using namespace testing;

// Every plane byte differs from its neighbours and from the bytes 64 KB away.
uint8_t PatternAt(size_t index) {
  const size_t address = index / 4;
  return static_cast<uint8_t>(address * 3 + (index % 4) * 67 + address / 256);
}

struct Case {
  const char* what;
  std::function<VgaState()> mode;
  uint16_t start;
  uint8_t pan;  // attribute 13h: 2, 4, 6 shift by one, two, three pixels
  // The plane address of character fetch k of the row whose counter starts at n.
  std::function<uint32_t(uint32_t n)> address;
  int scan_lines;  // how many to compare
};

VgaState WordAddressed() {
  VgaState s = Unchained320x200();
  s.crtc[0x17] = 0xA3;  // byte mode off: word addressing, MA15 into bit 0
  return s;
}

TEST(FetchEdges, PixelsFollowTheAddressCounter) {
  const auto doubleword = [](uint32_t n) { return n << 2; };
  const auto word = [](uint32_t n) { return (n << 1) | ((n >> 15) & 1); };
  const auto byte = [](uint32_t n) { return n; };
  const Case cases[] = {
      // Chain-4's doubleword addressing and word addressing take the fetch path;
      // the shifted-in pixels on the right come from the 81st character.
      {"mode 13h pan 2", Mode13h, 0, 2, doubleword, 400},
      {"mode 13h pan 4", Mode13h, 0, 4, doubleword, 400},
      {"mode 13h pan 6", Mode13h, 100, 6, doubleword, 400},
      {"word addressing pan 2", WordAddressed, 0, 2, word, 2},
      {"word addressing pan 6", WordAddressed, 40, 6, word, 2},
      // Byte addressing on a 64 KB plane: the last of 80 fetches at FFFFh, then
      // exactly at the end (address 0), with and without panning's extra fetch.
      {"last fetch at FFFFh", Unchained320x200, 0xFFB0, 0, byte, 2},
      {"last fetch wraps to 0", Unchained320x200, 0xFFB1, 0, byte, 2},
      {"panned, extra fetch wraps to 0", Unchained320x200, 0xFFB0, 2, byte, 2},
      {"wrapping inside the line", Unchained320x200, 0xFFD8, 4, byte, 400},
  };
  for (const Case& c : cases) {
    VgaState s = c.mode();
    SetDistinctPalette(s);
    for (size_t i = 0; i < s.vram.size(); ++i) s.vram[i] = PatternAt(i);
    s.latched_start = c.start;
    s.latched_pan = c.pan;
    Frame f;
    RenderFrame(s, 0, f);
    ASSERT_EQ(f.width, 320) << c.what;
    ASSERT_EQ(f.height, 400) << c.what;
    const int shift = c.pan >> 1;
    int reported = 0;
    for (int y = 0; y < c.scan_lines && reported < 5; ++y) {
      // Each row is scanned twice; the counter moves on by twice the offset (28h).
      const uint32_t row_start = c.start + static_cast<uint32_t>(y / 2) * 80;
      for (int x = 0; x < 320 && reported < 5; ++x) {
        const uint32_t k = static_cast<uint32_t>(x + shift) / 4;
        const uint32_t address = c.address(row_start + k) % s.plane_size;
        const size_t index = size_t{address} * 4 + static_cast<size_t>((x + shift) % 4);
        const uint32_t want = DistinctColour(PatternAt(index));
        const uint32_t got = f.pixels[static_cast<size_t>(y) * 320 + x];
        if (got != want) {
          ADD_FAILURE() << c.what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                        << ", expected " << want;
          ++reported;
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform::vga
