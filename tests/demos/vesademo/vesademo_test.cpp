// vesademo end to end: the headless program on a VESA board, on a plain VGA,
// and without its driver file; pictures checked from the PNG captures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/program/read_png.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt =
    "This program requires a VESA-compatible VGA board. Some boards\n"
    "require a TSR to be loaded in order to be VESA-compatible. If\n"
    "your VESA driver is not loaded, press ESC to exit this program.\n";

// The default 256-colour DAC entries 0, 10 and 12 (6-bit 00, 15h/3Fh/15h,
// 3Fh/15h/15h), as the scan-out widens them to 8 bits.
uint32_t Widen(uint32_t r, uint32_t g, uint32_t b) {
  auto w = [](uint32_t c) { return (c << 2) | (c >> 4); };
  return w(r) << 16 | w(g) << 8 | w(b);
}
const uint32_t kBlack = 0, kGreen = Widen(0x15, 0x3F, 0x15), kRed = Widen(0x3F, 0x15, 0x15);

// A directory for one run, with the driver file in it when `with_driver`.
struct RunDir {
  support::TempDir temp;
  RunDir(const std::string& name, bool with_driver = true) : temp(name) {
    if (with_driver) {
      fs::copy_file(fs::path(UNCHAINED_BIN_DIR) / "SVGA256.BGI", temp / "SVGA256.BGI");
    }
  }
  const fs::path& path() const { return temp.path(); }
  fs::path operator/(const std::string& file) const { return temp / file; }
};

support::ProcessResult RunVesademo(const fs::path& dir, const std::string& script,
                                   const std::string& adapter = "svga") {
  std::ofstream(dir / "s.script") << script;
  return support::RunProgramProcess("vesademo", dir,
                                    {{"UNCHAINED_SCRIPT", "s.script"},
                                     {"UNCHAINED_CAPTURE_DIR", dir.string()},
                                     {"UNCHAINED_ADAPTER", adapter}});
}

TEST(Vesademo, DrawsLinesDotsAndAFillIn640x400) {
  const RunDir dir("vesademo-svga");
  const support::ProcessResult r =
      RunVesademo(dir.path(), "wait-key\nkey Enter\nwait-key\ncapture p.png\nkey Escape\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  const Image p = ReadPng(dir / "p.png");
  ASSERT_EQ(p.width, 640u);
  ASSERT_EQ(p.height, 400u);
  size_t green = 0, red = 0;
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t c = p.at(x, y);
      ASSERT_TRUE(c == kBlack || c == kGreen || c == kRed)
          << x << "," << y << ": " << std::hex << c;
      green += c == kGreen;
      if (c != kRed) continue;
      ++red;
      // The fill went on up to the border: no red pixel touches a black one.
      for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
        if (nx < p.width && ny < p.height) {
          ASSERT_NE(p.at(nx, ny), kBlack) << "red " << x << "," << y;
        }
      }
    }
  }
  // 639 x 399 / 20 = 12748 dots (some on the same place) and ten lines.
  EXPECT_GT(green, 12000u);
  EXPECT_LT(green, 12748u + 10 * 640u);
}

TEST(Vesademo, EscapeAtThePromptEndsAtOnce) {
  const RunDir dir("vesademo-escape");
  const support::ProcessResult r =
      RunVesademo(dir.path(), "wait-key\ncapture-text t.txt\nkey Escape\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(support::ReadFile(dir / "t.txt").substr(0, kPrompt.size()), kPrompt);
}

TEST(Vesademo, AnExtendedKeyAtThePromptDrawsTheSecondPictureAtOnce) {
  // Enter, then a key: the second picture. F1 (0, then its scan code) gets
  // there with one key, and the first wait already shows the second picture.
  const RunDir a("vesademo-keys");
  const support::ProcessResult ra =
      RunVesademo(a.path(),
                  "wait-key\nkey Enter\nwait-key\ncapture first.png\nkey Enter\n"
                  "wait-key\ncapture second.png\nkey Escape\n");
  ASSERT_EQ(ra.exit_code, 0) << ra.err;
  const RunDir b("vesademo-f1");
  const support::ProcessResult rb =
      RunVesademo(b.path(), "wait-key\nkey F1\nwait-key\ncapture p.png\nkey Escape\n");
  ASSERT_EQ(rb.exit_code, 0) << rb.err;
  const Image first = ReadPng(a / "first.png"), second = ReadPng(a / "second.png");
  const Image f1 = ReadPng(b / "p.png");
  ASSERT_EQ(f1.rgb.size(), 640u * 400u);
  EXPECT_NE(first.rgb, second.rgb);
  EXPECT_TRUE(f1.rgb == second.rgb) << "F1 showed the second picture";
}

struct FailureCase {
  const char* name;
  const char* adapter;
  bool driver_file;
  const char* message;
};

TEST(Vesademo, WithoutVesaOrWithoutTheDriverFileItSaysWhyAndEndsWith1) {
  const FailureCase cases[] = {
      {.name = "vga",
       .adapter = "vga",
       .driver_file = true,
       .message = "Graphics hardware not detected"},
      {.name = "svga-bios",
       .adapter = "svga-bios",
       .driver_file = true,
       .message = "Graphics hardware not detected"},
      {.name = "missing",
       .adapter = "svga",
       .driver_file = false,
       .message = "Driver file not found"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunDir dir(std::string("vesademo-") + c.name, c.driver_file);
    const support::ProcessResult r = RunVesademo(
        dir.path(), "wait-key\nkey Enter\nwait-key\ncapture-text t.txt\nkey Escape\n", c.adapter);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, kPrompt + "Cannot start graphics with SVGA256.BGI: " + c.message + "\n");
  }
}

}  // namespace
}  // namespace platform::testing
