// The launcher's menu, headless: it lists the demos it is given, and the arrow
// keys and Enter, or a click on a line, end it with that demo's index as the
// exit code; Escape ends it with 200.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/tools/launcher/launcher_run.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  const char* script;
  int exit_code;
};

// The mouse starts in the middle of the 640x200 text-mode range (320, 100); a
// row is 8 pixels and 16 mickeys move the pointer 8 pixels down.
constexpr Case kCases[] = {
    {"Enter runs the first", "wait-key\nkey Enter\n", 0},
    {"Down, Down, Enter runs the third",
     "wait-key\nkey Down\nwait-key\nkey Down\nwait-key\nkey Enter\n", 2},
    {"Up stops at the first", "wait-key\nkey Up\nwait-key\nkey Enter\n", 0},
    {"End runs the last", "wait-key\nkey End\nwait-key\nkey Enter\n", 2},
    {"Escape leaves", "wait-key\nkey Escape\n", 200},
    // Row 4 of the screen is the second line of the list: y = 32 is 68 pixels up.
    {"a click on a line runs it", "wait-key\nmouse 0 -136\nsleep 20\npress left\nsleep 20\n", 1},
};

TEST(Launcher, KeysOrAClickChooseADemo) {
  const fs::path dir =
      fs::temp_directory_path() / ("unchained-launcher-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "demos.txt") << "alpha\tThe first\nbeta\tThe second\ngamma\tThe third\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "s.script") << c.script;
    const int code = launcher_test::RunLauncher(dir, "demos.txt");
    ASSERT_GE(code, 0) << "the launcher did not exit";
    EXPECT_EQ(code, c.exit_code) << support::ReadFile(dir / "err.txt");
  }
}

TEST(Launcher, TheMenuListsEachDemoWithItsDescription) {
  const fs::path dir =
      fs::temp_directory_path() / ("unchained-launcher-list-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "demos.txt") << "alpha\tThe first\nbeta\tThe second\n";
  std::ofstream(dir / "s.script") << "wait-key\ncapture-text menu.txt\nkey Escape\n";
  ASSERT_EQ(launcher_test::RunLauncher(dir, "demos.txt"), 200)
      << support::ReadFile(dir / "err.txt");
  const std::vector<std::string> rows = launcher_test::Rows(dir / "menu.txt");
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0], "  unchained: the demos");
  EXPECT_EQ(rows[3], "   alpha       The first");
  EXPECT_EQ(rows[4], "   beta        The second");
}

}  // namespace
