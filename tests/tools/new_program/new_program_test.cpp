// What ./unchained new starts from: the template, built as template_program,
// run headless as ./unchained run runs a program without a tour script; the
// README's quick start, built as quickstart_program, against the picture the
// README shows; and the names ./unchained new refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/demos/gif_demos/demo_run.h"
#include "tests/examples/rainbow.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

using namespace gif_demos;

const fs::path kSource = UNCHAINED_SOURCE_DIR;

std::string DefaultScript() {
  return support::ReadFile(kSource / "tools/new_program/default.script");
}

TEST(NewProgram, TheTemplateShowsItsTunnelAndGreetingUntilTheKey) {
  const std::string script = DefaultScript();
  ASSERT_FALSE(script.empty());
  DemoRun run;
  RunDemo(run, "template_program", "default", {script, {}, {}, {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture frame = Frame(run, "screen.png");
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 480) << "240 rows, each on two scan lines";

  // Frame i of the tunnel is i pixels in from every edge, in colour 2i; three
  // lines of white text on black from column 40.
  struct Line {
    int y;
    std::string_view text;
  };
  constexpr Line kLines[] = {
      {104, "Hello! This is"}, {116, "template_program"}, {128, "Press a key to end."}};
  const Mismatch m = Compare(frame, 0, 0, 320, 480, [&](int x, int row) {
    const int y = row / 2;
    for (const Line& line : kLines) {
      if (y >= line.y && y < line.y + 8 && x >= 40 &&
          x < 40 + 8 * static_cast<int>(line.text.size())) {
        return TextPixel(line.text, 40, line.y, x, y, Rgb{255, 255, 255}, Rgb{});
      }
    }
    return examples_test::RainbowEntry(2 * std::min({x, y, 319 - x, 239 - y}));
  });
  EXPECT_EQ(m.count, 0) << m.first;
}

TEST(NewProgram, TheReadmesQuickStartIsTheBuiltOneAndMakesItsPicture) {
  const std::string code = support::ReadFile(kSource / "tools/new_program/quickstart.cpp");
  ASSERT_FALSE(code.empty());
  EXPECT_NE(support::ReadFile(kSource / "README.md").find("```cpp\n" + code + "```"),
            std::string::npos)
      << "README.md shows tools/new_program/quickstart.cpp whole";

  DemoRun run;
  RunDemo(run, "quickstart_program", "default", {DefaultScript(), {}, {}, {}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Picture frame = Frame(run, "screen.png");
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 480);
  // The README's picture, through the same reader.
  ASSERT_TRUE(Oracle("frame", kSource / "docs/images/quickstart.png", run.dir / "readme.ppm"));
  const Picture readme = ReadPpm(run.dir / "readme.ppm");
  ASSERT_EQ(readme.width, 320);
  ASSERT_EQ(readme.height, 480);
  const Mismatch m = Compare(frame, 0, 0, 320, 480, [&](int x, int y) { return readme.at(x, y); });
  EXPECT_EQ(m.count, 0) << m.first;
  // The BIOS's blue sky and green grass, whatever else.
  EXPECT_EQ(frame.at(300, 300), (Rgb{0, 0, 170}));
  EXPECT_EQ(frame.at(300, 450), (Rgb{0, 170, 0}));
}

TEST(NewProgram, BadOrTakenNamesAreRefusedInOneLineWithExitCode2) {
  struct Case {
    const char* name;
    const char* says;
  };
  constexpr Case kCases[] = {
      {"Hello", "cannot name a program"},
      {"my-game", "cannot name a program"},
      {"a b", "cannot name a program"},
      {"", "cannot name a program"},
      {"../escape", "cannot name a program"},
      {"drawdemo", "taken already: demos/drawdemo"},
      {"pages_sprite_flip", "taken already: examples/pages_sprite_flip"},
      {"launcher", "taken already by the build"},
      {"keyecho", "taken already by the build"},
      {"template_program", "taken already by the build"},
      {"test_mine", "taken already by the build"},
  };
  const fs::path dir = fs::temp_directory_path() / ("unchained-new-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const support::ProcessResult run =
        support::Shell(support::Quote(kSource / "unchained") + " new '" + c.name + "'", dir);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    const std::string& err = run.err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("unchained: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_FALSE(fs::exists(kSource / "programs" / "Hello"));
  EXPECT_FALSE(fs::exists(kSource / "programs" / "my-game"));
  fs::remove_all(dir);
}

}  // namespace
