// drawdemo end to end: the program run headless with scripts, checked on its
// exit code, its console output and the captured frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// One run's results; its directory (captures land there) goes when the run does.
struct DemoRun {
  int exit_code = -1;
  std::string out, err;
  fs::path dir;

  DemoRun() = default;
  DemoRun(DemoRun&& other) noexcept
      : exit_code(other.exit_code),
        out(std::move(other.out)),
        err(std::move(other.err)),
        dir(std::exchange(other.dir, {})) {}
  DemoRun& operator=(DemoRun&&) = delete;
  ~DemoRun() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
};

// Runs drawdemo on the given adapter with the script, in a fresh directory.
DemoRun RunDrawdemo(const std::string& name, const std::string& adapter,
                    const std::string& script) {
  DemoRun run;
  // Unique per process: the same tests may run from another build at the same time.
  run.dir = fs::path(::testing::TempDir()) / ("drawdemo_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(run.dir);
  fs::create_directories(run.dir);
  const fs::path script_path = run.dir / "run.script";
  std::ofstream(script_path) << script;
  support::ProcessResult result = support::RunProgramProcess("drawdemo", run.dir,
                                                             {{"UNCHAINED_ADAPTER", adapter},
                                                              {"UNCHAINED_SCRIPT", "run.script"},
                                                              {"UNCHAINED_CAPTURE_DIR", "."}});
  run.exit_code = result.exit_code;
  run.out = std::move(result.out);
  run.err = std::move(result.err);
  return run;
}

// Width, height and the distinct colours of a PNG, by Pillow: "640 400 000000 55ff55".
std::string DescribePng(const fs::path& png) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "im = Image.open(sys.argv[1]).convert('RGB'); "
      "print(im.size[0], im.size[1], *sorted('%02x%02x%02x' % c for n, c in "
      "im.getcolors(1 << 24)))\" '" +
      png.string() + "'";
  std::string result;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) result += buffer;
    pclose(p);
  }
  if (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

constexpr const char* kOnePass = "wait-key\ncapture pass.png\nkey Escape\n";

TEST(Drawdemo, SuperVgaDrawsIn640x400WithColours0_10And12) {
  const DemoRun run = RunDrawdemo("svga", "svga", kOnePass);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // Black, light green (21, 63, 21) and light red (63, 21, 21) of the default palette.
  EXPECT_EQ(DescribePng(run.dir / "pass.png"), "640 400 000000 55ff55 ff5555");
}

TEST(Drawdemo, PlainVgaFallsBackTo320x480) {
  const DemoRun run = RunDrawdemo("vga", "vga", kOnePass);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(DescribePng(run.dir / "pass.png"), "320 480 000000 55ff55 ff5555");
}

TEST(Drawdemo, TheLastStageOfTheSearchStillGives640x400) {
  // This board offers only its 640x480 mode 79h, found after 117 calls.
  const DemoRun run = RunDrawdemo("svga_late", "svga-late", kOnePass);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(DescribePng(run.dir / "pass.png"), "640 400 000000 55ff55 ff5555");
}

TEST(Drawdemo, WithoutAVgaItSaysSoAndEndsWith1) {
  for (const char* adapter : {"vga-code9", "ega"}) {
    // The script would capture after the first pass; the program never gets there.
    const DemoRun run = RunDrawdemo(std::string("novga_") + adapter, adapter, kOnePass);
    EXPECT_EQ(run.exit_code, 1) << adapter << ": " << run.err;
    EXPECT_EQ(run.out, "This program requires a register-compatible VGA-board !\n") << adapter;
    EXPECT_FALSE(fs::exists(run.dir / "pass.png")) << adapter;
  }
}

TEST(Drawdemo, EscapeEndsTheProgram) {
  const DemoRun run =
      RunDrawdemo("escape", "svga", "wait-key\nkey Escape\nwait-key\ncapture after.png\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(fs::exists(run.dir / "after.png")) << "no key wait after Escape";
}

TEST(Drawdemo, AnExtendedKeyStartsTwoPasses) {
  // The picture after F1 is the one after two ordinary keys: F1 gave two passes.
  const DemoRun f1 = RunDrawdemo("f1", "vga",
                                 "wait-key\ncapture first.png\nkey F1\nwait-key\n"
                                 "capture third.png\nkey Escape\n");
  const DemoRun keys = RunDrawdemo("two_keys", "vga",
                                   "wait-key\ncapture first.png\nkey a\nwait-key\nkey b\n"
                                   "wait-key\ncapture third.png\nkey Escape\n");
  ASSERT_EQ(f1.exit_code, 0) << f1.err;
  ASSERT_EQ(keys.exit_code, 0) << keys.err;
  const std::string first = support::ReadFile(f1.dir / "first.png");
  const std::string third = support::ReadFile(f1.dir / "third.png");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(first, support::ReadFile(keys.dir / "first.png"));
  EXPECT_EQ(third, support::ReadFile(keys.dir / "third.png"));
  EXPECT_NE(first, third) << "each pass draws a new picture";
}

TEST(Drawdemo, TheSameScriptGivesTheSameBytes) {
  const DemoRun a = RunDrawdemo("same_a", "svga", kOnePass);
  const DemoRun b = RunDrawdemo("same_b", "svga", kOnePass);
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(b.exit_code, 0) << b.err;
  const std::string png = support::ReadFile(a.dir / "pass.png");
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png, support::ReadFile(b.dir / "pass.png"));
}

TEST(Drawdemo, TheTourScriptRunsToEscape) {
  const std::string tour =
      support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "demos/drawdemo/tour.script");
  ASSERT_FALSE(tour.empty());
  const DemoRun run = RunDrawdemo("tour", "vga", tour);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char* png : {"drawdemo-1.png", "drawdemo-2.png", "drawdemo-4.png"}) {
    EXPECT_EQ(DescribePng(run.dir / png), "320 480 000000 55ff55 ff5555") << png;
  }
}

}  // namespace
