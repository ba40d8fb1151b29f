// The SuperVGA search against each adapter profile: the BIOS calls made, in
// order, and what the adapter and the screen state end up with.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/bus.h"
#include "tests/toolkit/modes/toolkit_pc.h"

namespace toolkit_testing {
namespace {

using Call = std::pair<uint16_t, uint16_t>;  // AX, BX

class SuperVgaTest : public ToolkitPc {
 protected:
  // Records every int 10h call that may set a mode (AH 00h, 4Fh, 6Fh) before
  // handing it to the BIOS, whether or not the BIOS knows the function.
  void SpyOnVideoBios() {
    calls_.clear();
    platform::Machine& m = pc().machine();
    const platform::FarPtr bios = m.GetVector(0x10);
    m.SetVector(0x10, m.RegisterHandler("mode call spy", [this, &m, bios](platform::Registers& r) {
      const uint8_t ah = r.ah();
      if (ah == 0x00 || ah == 0x4F || ah == 0x6F) calls_.emplace_back(r.ax, r.bx);
      m.CallFar(bios, r);
    }));
  }

  // The calls of the search up to and including `through` of its stages.
  static std::vector<Call> SearchCalls(int stages) {
    std::vector<Call> c;
    c.emplace_back(0x4F02, 0x0100);
    if (stages == 1) return c;
    for (uint16_t mode : {0x25, 0x2F, 0x5C, 0x5E, 0x60, 0x61, 0x78, 0x2E, 0x53, 0x2D, 0x32}) {
      c.emplace_back(mode, 0);
    }
    c.emplace_back(0x0070, 0x0014);
    if (stages == 3) return c;
    c.emplace_back(0x6F05, 0x0066);
    if (stages == 4) return c;
    c.emplace_back(0x4F02, 0x0201);
    for (uint16_t mode = 0x14; mode <= 0xFF; ++mode) c.emplace_back(mode, 0);
    return c;
  }

  void ExpectSuperVgaState(uint8_t last_page, const std::string& what) {
    const ScreenStateRecord& s = ScreenState;
    EXPECT_TRUE(s.SuperVga) << what;
    EXPECT_EQ(s.ModeNumber, 6) << what;
    EXPECT_EQ(s.MaxX, 639) << what;
    EXPECT_EQ(s.MaxY, 399) << what;
    EXPECT_EQ(s.LineWidth, 640) << what;
    EXPECT_EQ(s.PageHeight, 400) << what;
    EXPECT_EQ(s.ScanLines, 400) << what;
    EXPECT_EQ(s.PageBytes, 64000) << what;
    EXPECT_EQ(s.PageParagraphs, 4000) << what;
    EXPECT_EQ(s.LastPage, last_page) << what;
    EXPECT_EQ(s.ActivePage, 0) << what;
    EXPECT_EQ(s.ActiveSegment, 0xA000) << what;
    // The adapter: plain write and read modes, 160-byte lines, unchained, 400 lines.
    EXPECT_EQ(Gc(0x05) & 0x0B, 0) << what;
    EXPECT_EQ(Gc(0x05) & 0x40, 0x40) << what << ": 256-colour output";
    EXPECT_EQ(Gc(0x01), 0) << what;
    EXPECT_EQ(Gc(0x03), 0) << what;
    EXPECT_EQ(Gc(0x08), 0xFF) << what;
    EXPECT_EQ(Crtc(0x13), 0x50) << what;
    EXPECT_EQ(Seq(0x04) & 0x0C, 0x04) << what << ": chain-4 off, odd/even disabled";
    EXPECT_EQ(Crtc(0x17) & 0x40, 0x40) << what;
    EXPECT_EQ(DisplayEnd(), 0x18F) << what;
    EXPECT_EQ(VerticalTotal(), 0x1BF) << what;
    EXPECT_EQ(RetraceStart(), 0x19C) << what;
    EXPECT_EQ(BlankStart(), 0x196) << what;
    EXPECT_EQ(vga().misc_output & 0xCC, 0x40) << what << ": 25 MHz clock, 400-line polarity";
    EXPECT_EQ(Crtc(0x09) & 0x9F, 0) << what << ": each line once, no double scan";
  }

  std::vector<Call> calls_;
};

TEST_F(SuperVgaTest, EachProfileIsFoundByItsCall) {
  struct Case {
    const char* adapter;
    int stages;         // how far the search goes
    Call last;          // the call that succeeds
    uint8_t last_page;  // with Has512K set
  } cases[] = {
      {"svga", 1, {0x4F02, 0x0100}, 1},
      {"svga256", 1, {0x4F02, 0x0100}, 1},  // the user's answer is taken as given
      {"svga-bios", 2, {0x005E, 0}, 1},
      {"svga-0070", 3, {0x0070, 0x0014}, 1},
      {"svga-6f05", 4, {0x6F05, 0x0066}, 1},
      {"svga-late", 6, {0x0079, 0}, 1},
  };
  for (const Case& c : cases) {
    Boot(c.adapter);
    SpyOnVideoBios();
    ScreenState.Has512K = true;
    ASSERT_TRUE(InitSuperVga(0)) << c.adapter;
    std::vector<Call> expected = SearchCalls(c.stages);
    if (c.stages == 2) expected.resize(5);  // 4F02h, 25h, 2Fh, 5Ch, 5Eh
    if (c.stages == 6) expected.resize(1 + 11 + 3 + (0x79 - 0x14 + 1));
    EXPECT_EQ(calls_, expected) << c.adapter;
    EXPECT_EQ(calls_.back(), c.last) << c.adapter;
    // The BIOS's own record: the last call set the mode.
    const auto& recorded = pc().video_bios().mode_calls();
    ASSERT_FALSE(recorded.empty()) << c.adapter;
    EXPECT_TRUE(recorded.back().accepted) << c.adapter;
    EXPECT_EQ(recorded.back().ax, c.last.first) << c.adapter;
    ExpectSuperVgaState(c.last_page, c.adapter);
    EXPECT_EQ(ScreenState.SavedMode, 3) << c.adapter;
  }
}

TEST_F(SuperVgaTest, WithoutHas512KThereIsOnePageAndThe64KWindow) {
  Boot("svga");
  ASSERT_TRUE(InitSuperVga(0));
  ExpectSuperVgaState(0, "svga");
  EXPECT_EQ(Gc(0x06) & 0x0C, 0x04);
}

TEST_F(SuperVgaTest, AFruitlessSearchMakes251CallsAndLeavesText) {
  for (const char* adapter : {"vga", "ega"}) {
    Boot(adapter);
    SpyOnVideoBios();
    InitUnchained();
    SetMode(6);
    calls_.clear();
    const ScreenStateRecord before = ScreenState;
    EXPECT_FALSE(InitSuperVga(0)) << adapter;
    std::vector<Call> expected = SearchCalls(6);
    EXPECT_EQ(expected.size(), 251u);
    expected.emplace_back(0x0003, 0);  // back to 80-column text, not to SavedMode
    EXPECT_EQ(calls_, expected) << adapter;
    EXPECT_EQ(pc().video_bios().mode().number, 3) << adapter;
    // The BIOS records the calls it knows (not 4Fh: no VESA here). Only mode
    // numbers with bit 7 (keep memory) over a standard mode set anything.
    const auto& recorded = pc().video_bios().mode_calls();
    std::vector<Call> known;
    for (const Call& c : expected) {
      if (c.first != 0x4F02) known.push_back(c);
    }
    ASSERT_GE(recorded.size(), known.size()) << adapter;
    const size_t first = recorded.size() - known.size();
    for (size_t i = 0; i < known.size(); ++i) {
      const auto& r = recorded[first + i];
      EXPECT_EQ(Call(r.ax, r.bx), known[i]) << adapter << " call " << i;
      const uint8_t mode = r.ax & 0x7F;
      const bool standard = r.ax < 0x100 && (mode <= 0x07 || mode == 0x0D || mode == 0x0E ||
                                             (mode >= 0x10 && mode <= 0x13));
      EXPECT_EQ(r.accepted, standard) << adapter << " call " << i << " AX " << std::hex << r.ax;
    }
    const ScreenStateRecord& now = ScreenState;
    const auto fields = [](const ScreenStateRecord& r) {
      return std::make_tuple(r.VgaPresent, r.ActivePage, r.LastPage, r.ModeNumber, r.MaxX, r.MaxY,
                             r.ScanLines, r.Has512K, r.LineWidth, r.PageHeight, r.SuperVga,
                             r.SavedMode, r.ActiveSegment, r.VisualSegment, r.PageParagraphs,
                             r.PageBytes, r.DrawColor);
    };
    EXPECT_TRUE(fields(before) == fields(now)) << adapter << ": no field of the state changes";
  }
}

TEST_F(SuperVgaTest, AGivenModeIsTheOnlyOneTried) {
  Boot("svga-bios");
  SpyOnVideoBios();
  ASSERT_TRUE(InitSuperVga(0x5E));
  EXPECT_EQ(calls_, (std::vector<Call>{{0x005E, 0}}));
  ExpectSuperVgaState(0, "mode 5Eh");
  // Mode 13h is not 80 columns wide: refused, text mode 3, SuperVga kept.
  calls_.clear();
  EXPECT_FALSE(InitSuperVga(0x13));
  EXPECT_EQ(calls_, (std::vector<Call>{{0x0013, 0}, {0x0003, 0}}));
  EXPECT_TRUE(ScreenState.SuperVga);
  EXPECT_EQ(pc().video_bios().mode().number, 3);
}

TEST_F(SuperVgaTest, The480LineModeIsReprogrammedTo400Lines) {
  Boot("svga-late");
  ASSERT_TRUE(InitSuperVga(0));
  EXPECT_EQ(DisplayEnd(), 0x18F);
  EXPECT_EQ(vga().misc_output & 0xC0, 0x40) << "the 400-line sync polarity";
  EXPECT_EQ(pc().vga().timing().display_lines, 400u);
}

TEST_F(SuperVgaTest, FromMode6TheBiosTimingStays) {
  Boot("svga-late");
  InitUnchained();
  SetMode(6);
  ASSERT_TRUE(InitSuperVga(0));
  EXPECT_EQ(DisplayEnd(), 0x1DF) << "SetMode (6) did nothing: the BIOS's 480 lines";
  EXPECT_EQ(ScreenState.MaxY, 399);
  EXPECT_EQ(ScreenState.PageBytes, 64000);
}

TEST_F(SuperVgaTest, ASecondSetUpIsSatisfiedByTheModeAlreadyInForce) {
  // The VESA call goes unanswered on this board, but the state query after it
  // still finds an 80-column 256-colour graphics mode, and a VESA call's mode
  // number is not compared.
  Boot("svga-bios");
  ASSERT_TRUE(InitSuperVga(0));
  SpyOnVideoBios();
  ASSERT_TRUE(InitSuperVga(0));
  EXPECT_EQ(calls_, (std::vector<Call>{{0x4F02, 0x0100}}));
  ExpectSuperVgaState(0, "second set-up");
}

TEST_F(SuperVgaTest, SetModeAbove6IsIgnored) {
  Boot("svga");
  ASSERT_TRUE(InitSuperVga(0));
  const auto crtc = vga().crtc;
  for (int8_t n : {7, 8}) {
    SetMode(n);
    EXPECT_EQ(vga().crtc, crtc) << int(n);
    EXPECT_EQ(ScreenState.ModeNumber, 6) << int(n);
    EXPECT_EQ(ScreenState.LineWidth, 640) << int(n);
  }
}

TEST_F(SuperVgaTest, RestoreTextModeLeavesSuperVgaSet) {
  Boot("svga");
  ASSERT_TRUE(InitSuperVga(0));
  RestoreTextMode();
  EXPECT_TRUE(ScreenState.SuperVga);
  EXPECT_EQ(ScreenState.LastPage, 0);
  EXPECT_EQ(ScreenState.PageBytes, 0);
  InitUnchained();
  EXPECT_FALSE(ScreenState.SuperVga);
}

}  // namespace
}  // namespace toolkit_testing
