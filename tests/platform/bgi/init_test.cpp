// InitGraph and CloseGraph: the driver file found by name, the modes the
// driver enters through the BIOS, and every way of failing that leaves the
// screen as it was.
#include <dlfcn.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "bgi_fixture.h"
#include "platform/bios/bios_data.h"
#include "platform/runtime/heap.h"
#include "tests/support/process.h"

namespace platform::bgi::testing {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

uint8_t BiosMode(Pc& pc) { return pc.machine().memory().Peek(0x400 + bios::kBdaVideoMode); }

struct ModeCase {
  int16_t mode;
  uint16_t vesa;  // the 4F02h mode, 0 for BIOS mode 13h
  uint16_t max_x, max_y;
};

TEST_F(BgiTest, EachModeIsEnteredThroughItsBiosCall) {
  const ModeCase cases[] = {
      {0, 0, 319, 199}, {1, 0x100, 639, 399}, {2, 0x101, 639, 479}, {3, 0x103, 799, 599}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    const size_t before = pc_.video_bios().mode_calls().size();
    ASSERT_EQ(Start(c.mode), kGrOk);
    EXPECT_EQ(GetMaxX(), c.max_x);
    EXPECT_EQ(GetMaxY(), c.max_y);
    EXPECT_EQ(GetMaxColor(), 255);
    const auto& calls = pc_.video_bios().mode_calls();
    ASSERT_EQ(calls.size(), before + 1);
    if (c.vesa == 0) {
      EXPECT_EQ(calls.back().ax, 0x0013);
    } else {
      EXPECT_EQ(calls.back().ax, 0x4F02);
      EXPECT_EQ(calls.back().bx, c.vesa);
    }
    EXPECT_TRUE(calls.back().accepted);
    CloseGraph();
    EXPECT_EQ(GraphResult(), kGrOk);
    EXPECT_EQ(pc_.video_bios().mode_calls().back().ax, 0x0003) << "text mode again";
    EXPECT_EQ(BiosMode(pc_), 0x03);
  }
}

TEST_F(BgiTest, CloseGraphGivesBackTheDriversMemoryAndTheModeBefore) {
  const uint32_t free_before = runtime::MaxAvail();
  Registers r;
  r.ax = 0x0012;  // a 16-colour mode, to see that this one comes back
  pc_.machine().Interrupt(0x10, r);
  ASSERT_EQ(Start(1), kGrOk);
  EXPECT_EQ(runtime::MaxAvail(), free_before - kDefaultGraphBufSize);
  CloseGraph();
  EXPECT_EQ(BiosMode(pc_), 0x12);
  EXPECT_EQ(runtime::MaxAvail(), free_before);
  CloseGraph();
  EXPECT_EQ(GraphResult(), kGrNoInitGraph) << "closing twice";
}

TEST_F(BgiTest, InitGraphClearsTheScreenAndDrawsInTheHighestColour) {
  ASSERT_EQ(Start(1), kGrOk);
  EXPECT_EQ(GetColor(), 255);
  for (uint32_t linear : {0u, 65535u, 65536u, 255999u}) EXPECT_EQ(FrameByte(linear), 0);
}

TEST_F(BgiTest, TheDriverFileIsFoundWhateverTheCaseOfItsName) {
  const TempDir dir("bgi-case");
  fs::copy_file(fs::path(UNCHAINED_BIN_DIR) / "SVGA256.BGI", dir / "svga256.Bgi");
  EXPECT_EQ(Start(1, dir.path().string()), kGrOk);
}

TEST_F(BgiTest, AnEmptyPathMeansTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(UNCHAINED_BIN_DIR);
  const int16_t result = Start(1, "");
  fs::current_path(before);
  EXPECT_EQ(result, kGrOk);
}

TEST_F(BgiTest, DetectionRunsTheRegisteredRoutineForDriverAndMode) {
  InstallUserDriver("SVGA256", [] { return int16_t{2}; });
  int16_t driver = kDetect, mode = 0;
  InitGraph(driver, mode, UNCHAINED_BIN_DIR);
  ASSERT_EQ(GraphResult(), kGrOk);
  EXPECT_EQ(driver, InstallUserDriver("SVGA256", nullptr)) << "the same number again";
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(GetMaxY(), 479);
}

TEST_F(BgiTest, DrawingBeforeInitGraphIsRefused) {
  PutPixel(0, 0, 1);
  EXPECT_EQ(GraphResult(), kGrNoInitGraph);
  EXPECT_EQ(GraphResult(), kGrOk) << "GraphResult resets the result";
}

struct FailureCase {
  const char* what;
  const char* adapter;
  int16_t mode;
  int16_t expected;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, FailsWithItsCodeAndLeavesTheScreenAlone) {
  const FailureCase& c = GetParam();
  support::TestPc test_pc(ConfigFor(c.adapter));
  Pc& pc = test_pc.pc();
  const size_t mode_calls = pc.video_bios().mode_calls().size();
  const uint32_t free_before = runtime::MaxAvail();
  const TempDir temp("bgi-failure");
  fs::path dir = UNCHAINED_BIN_DIR;
  int16_t driver = InstallUserDriver("SVGA256", nullptr);
  const std::string what = c.what;
  if (what == "no driver file") {
    dir = temp.path();
  } else if (what == "not a driver") {
    dir = temp.path();
    std::ofstream(dir / "SVGA256.BGI") << "pk\x08\x08 not a shared object";
  } else if (what == "a shared object without the entry") {
    dir = temp.path();
    Dl_info zlib;  // any shared object will do: zlib, which the platform links
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &zlib), 0);
    fs::copy_file(zlib.dli_fname, dir / "SVGA256.BGI");
  } else if (what == "an unregistered driver number") {
    driver = static_cast<int16_t>(kFirstUserDriver + kMaxUserDrivers);
  } else if (what == "detection without a routine") {
    driver = kDetect;
  } else if (what == "no heap for the driver") {
    FarPtr p;
    while (runtime::MaxAvail() >= kDefaultGraphBufSize) {
      runtime::GetMem(p, static_cast<uint16_t>(std::min<uint32_t>(60000, runtime::MaxAvail())));
    }
  }
  int16_t mode = c.mode;
  InitGraph(driver, mode, dir.string());
  EXPECT_EQ(GraphResult(), c.expected) << c.what;
  EXPECT_EQ(driver, c.expected) << "InitGraph hands the error back in the driver number";
  EXPECT_EQ(pc.video_bios().mode_calls().size(), mode_calls) << "no mode was set";
  EXPECT_EQ(BiosMode(pc), 0x03);
  if (what != "no heap for the driver") {
    EXPECT_EQ(runtime::MaxAvail(), free_before);
  }
  ClearDevice();
  EXPECT_EQ(GraphResult(), kGrNoInitGraph) << "graphics did not start";
}

INSTANTIATE_TEST_SUITE_P(
    Bgi, FailureTest,
    ::testing::Values(FailureCase{"no VESA BIOS", "vga", 1, kGrNotDetected},
                      FailureCase{"no VESA BIOS, mode 13h", "vga", 0, kGrNotDetected},
                      FailureCase{"a BIOS mode but no VESA", "svga-bios", 1, kGrNotDetected},
                      FailureCase{"640x480 needs 512 KB", "svga256", 2, kGrInvalidMode},
                      FailureCase{"no mode 4", "svga", 4, kGrInvalidMode},
                      FailureCase{"detection without a routine", "svga", 1, kGrNotDetected},
                      FailureCase{"a negative mode", "svga", -1, kGrInvalidMode},
                      FailureCase{"no driver file", "svga", 1, kGrFileNotFound},
                      FailureCase{"not a driver", "svga", 1, kGrInvalidDriver},
                      FailureCase{"a shared object without the entry", "svga", 1, kGrInvalidDriver},
                      FailureCase{"an unregistered driver number", "svga", 1, kGrInvalidDriver},
                      FailureCase{"no heap for the driver", "svga", 1, kGrNoLoadMem}),
    [](const ::testing::TestParamInfo<FailureCase>& param_info) {
      std::string name;
      for (char ch : std::string(param_info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name;
    });

TEST(BgiMessages, EveryErrorHasItsOwnMessage) {
  const int16_t codes[] = {kGrOk,           kGrNoInitGraph,   kGrNotDetected,
                           kGrFileNotFound, kGrInvalidDriver, kGrNoLoadMem,
                           kGrNoFloodMem,   kGrInvalidMode,   kGrError};
  for (int16_t a : codes) {
    for (int16_t b : codes) {
      if (a != b) {
        EXPECT_NE(GraphErrorMsg(a), GraphErrorMsg(b)) << a << " " << b;
      }
    }
  }
  EXPECT_NE(GraphErrorMsg(kGrFileNotFound).find("not found"), std::string::npos);
}

}  // namespace
}  // namespace platform::bgi::testing
