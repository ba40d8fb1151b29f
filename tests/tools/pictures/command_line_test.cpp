// picturetool's answers to a person's mistakes: each one line on standard error
// (no traceback), exit code 2 for a malformed command line, 1 for a file that
// cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tools/pictures/convert.h"

namespace {

namespace fs = std::filesystem;

using Outcome = support::ProcessResult;

// Gives each test a fresh directory holding one text file and one directory with a picture's name,
// the inputs for the mistakes below.
class PicturetoolCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("unchained-picturetool-cli-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    support::WriteFile(dir_ / "notes.txt", "this is not a picture\n");
    fs::create_directories(dir_ / "folder.png");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments go to the shell unquoted, so that one string splits into several words.
  Outcome Picturetool(const std::string& args) {
    return support::Shell("'" UNCHAINED_BIN_DIR "/picturetool' " + args, dir_);
  }
  fs::path dir_;
};

TEST_F(PicturetoolCommandLine, HelpPrintsTheUsage) {
  const Outcome run = Picturetool("--help");
  EXPECT_EQ(run.exit_code, 0);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(run.out.rfind("usage: picturetool", 0), 0u) << run.out;
}

TEST_F(PicturetoolCommandLine, MistakesGetOneLine) {
  struct Case {
    const char* args;
    int code;
    const char* says;  // the first line of standard error
  };
  // The bad sizes are paired with notes.txt, which is no picture, and still expect code 2: the
  // size has to be refused before the input is read. The limit of 819 rows follows from 80 bytes
  // for a row of 320 pixels, as 65536 / 80 = 819.2.
  const Case cases[] = {
      {.args = "convert missing.jpg out.gif 320 200",
       .code = 1,
       .says = "picturetool: missing.jpg: no such file"},
      {.args = "convert notes.txt out.gif 320 200",
       .code = 1,
       .says = "picturetool: notes.txt: not a picture Pillow can read"},
      {.args = "convert folder.png out.gif 320 200",
       .code = 1,
       .says = "picturetool: folder.png: is a directory"},
      {.args = "convert notes.txt out.gif 5000 5000",
       .code = 2,
       .says = "picturetool: no mode of the toolkit has lines of 5000 pixels (320 to 360 or 640 to "
               "720, in steps of 8)"},
      {.args = "convert notes.txt out.gif 321 200",
       .code = 2,
       .says = "picturetool: no mode of the toolkit has lines of 321 pixels (320 to 360 or 640 to "
               "720, in steps of 8)"},
      {.args = "convert notes.txt out.gif 320 900",
       .code = 2,
       .says = "picturetool: 900 rows of 320 pixels do not fit the 64 KB of video memory the "
               "loader reaches (at most 819)"},
      {.args = "convert notes.txt out.gif wide 200",
       .code = 2,
       .says = "picturetool: bad width wide"},
      {.args = "convert notes.txt out.gif 320 -1", .code = 2, .says = "picturetool: bad height -1"},
      {.args = "frobnicate",
       .code = 2,
       .says = "picturetool: unknown command or wrong number of "
               "arguments: frobnicate"},
  };
  for (const Case& c : cases) {
    const Outcome run = Picturetool(c.args);
    EXPECT_EQ(run.exit_code, c.code) << c.args;
    // Only the first line is compared here; without a newline, find gives npos and substr takes
    // the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.says) << c.args;
    if (c.code == 1) {
      // The first newline must also be the last character, which rules out a second line such as a
      // traceback. Code 2 is left out, so a malformed command line may print more after its first
      // line.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.args << run.err;
    }
    // The directory is shared by the cases, so a file written by one would also fail those after
    // it.
    EXPECT_FALSE(fs::exists(dir_ / "out.gif")) << c.args;
  }
}

// The sizes the toolkit's modes show, worked out from their lines: the table
// modes and SuperVGA 640x400, widened by the free sizes in steps of 8 pixels.
TEST(ToolkitSizes, WidthsAreTheModesLines) {
  // Both ends of each range are here, and the first step of 8 above each lower end.
  for (int width : {320, 328, 360, 640, 648, 720}) {
    EXPECT_EQ(pictures::ToolkitSizeRefusal(width, 200), "") << width;
  }
  // These miss for different reasons: 312 and 368 are multiples of 8 just outside the first range,
  // 324 and 644 lie inside a range but off the steps, and 480 falls between the two.
  for (int width : {240, 248, 312, 324, 368, 480, 632, 644, 728, 1024}) {
    EXPECT_NE(pictures::ToolkitSizeRefusal(width, 200), "") << width;
  }
  EXPECT_EQ(pictures::ToolkitSizeRefusal(640, 409), "");  // 160-byte rows: 409 in 64 KB
  // 410 rows of 160 bytes are 65600, just over 65536.
  EXPECT_NE(pictures::ToolkitSizeRefusal(640, 410), "");
  EXPECT_NE(pictures::ToolkitSizeRefusal(320, 0), "");
}

}  // namespace
