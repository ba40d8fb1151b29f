// flicenc's command line: usage on request, and every malformed or out-of-range
// argument refused with one line naming it and exit code 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/frontend/png.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

using Outcome = support::ProcessResult;

// The tests share one folder with its pictures, and the x.flc or x.fli a run leaves there is still
// present for the next. A test that asks whether a file exists must therefore remove it first.
class FlicencCommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDownTestSuite deletes whole.
    dir_ = fs::temp_directory_path() / ("unchained-flicenc-cli-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // a.png has the one size --fli accepts; b.png is refused only with --fli. wide.png is too wide
    // at 800, while tall.png has an allowed width of 360 but 600 lines where 560 is the limit. The
    // first element spells out std::tuple because the bare braces after it give the loop no type
    // to deduce.
    for (auto [name, w, h] : {std::tuple{"a.png", 320, 200},
                              {"b.png", 64, 40},
                              {"wide.png", 800, 200},
                              {"tall.png", 360, 600}}) {
      platform::vga::Frame frame{w, h, std::vector<uint32_t>(size_t(w) * h, 0x102030)};
      ASSERT_TRUE(platform::WritePng((dir_ / name).string(), frame, nullptr));
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // The shell splits `args` at blanks, so a file name containing one needs its own quotes.
  // UNCHAINED_BIN_DIR must be a string literal, since it is joined to its neighbours at compile
  // time.
  static Outcome Flicenc(const std::string& args) {
    return support::Shell("'" UNCHAINED_BIN_DIR "/flicenc' " + args, dir_);
  }
  static inline fs::path dir_;
};

TEST_F(FlicencCommandLine, HelpPrintsTheUsage) {
  for (const char* help : {"--help", "-h"}) {
    const Outcome run = Flicenc(help);
    EXPECT_EQ(run.exit_code, 0) << help;
    // rfind with position 0 can match only at the very start, so text before the usage fails.
    EXPECT_EQ(run.out.rfind("usage: flicenc", 0), 0u) << run.out;
  }
}

TEST_F(FlicencCommandLine, RefusesWhatItCannotWrite) {
  struct Case {
    const char* args;
    const char* says;  // the first line of standard error
  };
  // The numbers out of range lie one past their limits, 65535 and 655. 12x checks that digits
  // followed by other characters are refused whole, and -5 that it is read as the value of --speed
  // and not as another option.
  const Case cases[] = {
      {.args = "--speed abc -o x.flc a.png",
       .says = "flicenc: --speed takes a whole number, not abc"},
      {.args = "--speed -5 -o x.flc a.png",
       .says = "flicenc: --speed takes a whole number, not -5"},
      {.args = "--speed 12x -o x.flc a.png",
       .says = "flicenc: --speed takes a whole number, not 12x"},
      {.args = "--speed 65536 -o x.flc a.png",
       .says = "flicenc: --speed 65536 is out of range (0-65535 ms)"},
      {.args = "--fli --speed 656 -o x.fli a.png",
       .says = "flicenc: --speed 656 is out of range (0-655 in 1/70 s)"},
      {.args = "-o x.flc a.png --speed", .says = "flicenc: --speed needs a number"},
      {.args = "a.png -o", .says = "flicenc: -o needs a file name"},
      {.args = "a.png", .says = "flicenc: no output file (-o OUT)"},
      {.args = "-o x.flc", .says = "flicenc: no frames"},
      {.args = "--bogus -o x.flc a.png", .says = "flicenc: unknown option --bogus"},
      {.args = "--palette cube -o x.flc a.png",
       .says = "flicenc: --palette takes single, scenes or per-frame, not cube"},
      {.args = "-o x.flc a.png --palette", .says = "flicenc: --palette needs a mode"},
      {.args = "--fli -o x.fli b.png",
       .says = "flicenc: an FLI animation must be 320x200, the frames are 64x40 (leave out --fli "
               "for an FLC)"},
      {.args = "-o x.flc wide.png",
       .says = "flicenc: no mode of the toolkit shows 800x200 frames (at most 360x560 or 720x400)"},
      {.args = "-o x.flc tall.png",
       .says = "flicenc: no mode of the toolkit shows 360x600 frames (at most 360x560 or 720x400)"},
  };
  for (const Case& c : cases) {
    // An output left by an earlier case or test would look like one written by this run. Removing
    // a file that does not exist is no error.
    fs::remove(dir_ / "x.flc");
    fs::remove(dir_ / "x.fli");
    const Outcome run = Flicenc(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args;
    // Without a newline, find gives npos and substr keeps the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.says) << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "x.flc") || fs::exists(dir_ / "x.fli")) << c.args;
  }
}

TEST_F(FlicencCommandLine, AMissingFrameIsOneLine) {
  const Outcome run = Flicenc("-o x.flc missing.png");
  // The arguments are well formed here, so the code is 1 and not the 2 of a refused command line.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.find("missing.png"), 9u) << run.err;  // after "flicenc: "
  // The first newline must be the last character. Empty output would pass too, as both sides
  // become npos; the check above excludes it.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// The accepted side of the limits whose next values, 65536 and 656, are refused above, and the
// 64x40 picture that fails only with --fli.
TEST_F(FlicencCommandLine, TheLargestAllowedValuesAreTaken) {
  EXPECT_EQ(Flicenc("--speed 65535 -o x.flc a.png").exit_code, 0);
  EXPECT_EQ(Flicenc("--fli --speed 655 -o x.fli a.png").exit_code, 0);
  EXPECT_EQ(Flicenc("-o x.flc b.png").exit_code, 0);
}

TEST_F(FlicencCommandLine, EveryPaletteModeWithAndWithoutDithering) {
  for (const char* mode : {"single", "scenes", "per-frame"}) {
    for (const char* dither : {"", " --dither"}) {
      const std::string args = std::string("--palette ") + mode + dither + " -o x.flc a.png a.png";
      // Six runs write the same name, so each must start without it for the existence check to
      // count.
      fs::remove(dir_ / "x.flc");
      const Outcome run = Flicenc(args);
      EXPECT_EQ(run.exit_code, 0) << args << ": " << run.err;
      EXPECT_TRUE(fs::exists(dir_ / "x.flc")) << args;
    }
  }
}

TEST_F(FlicencCommandLine, TheUsageNamesEveryOption) {
  const Outcome run = Flicenc("--help");
  // Options with a value are searched together with their placeholder, so renaming N, MODE or OUT
  // in the usage fails here as well.
  for (const char* option : {"--fli", "--speed N", "--palette MODE", "single", "scenes",
                             "per-frame", "--dither", "--big-frames", "--big-chunks", "-o OUT"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
