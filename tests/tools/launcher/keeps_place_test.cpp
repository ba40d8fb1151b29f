// The menu opens with the program that just ended highlighted (--chosen N), so
// Enter runs it again and the arrows move from there; a place past the list's
// end opens on the first, and a malformed place is a usage error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/tools/launcher/launcher_run.h"

namespace {

namespace fs = std::filesystem;

TEST(LauncherPlace, TheMenuOpensOnTheProgramThatEnded) {
  const fs::path dir =
      fs::temp_directory_path() / ("unchained-launcher-place-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 30 programs: the list's 19 rows must scroll to show the 25th.
  std::string list;
  for (int i = 0; i < 30; ++i)
    list += "p" + std::to_string(i) + "\tNumber " + std::to_string(i) + "\n";
  support::WriteFile(dir / "programs.txt", list);
  struct Case {
    const char* what;
    const char* arguments;
    const char* keys;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"Enter runs the one that ended", "--chosen 2 programs.txt", "", 2},
      {"Down moves on from it", "--chosen 2 programs.txt", "key Down\nwait-key\nwait-key\n", 3},
      {"Up moves back from it", "--chosen 2 programs.txt", "key Up\nwait-key\nwait-key\n", 1},
      {"a place below the first screen", "--chosen 24 programs.txt", "", 24},
      {"a place past the end opens on the first", "--chosen 30 programs.txt", "", 0},
  };
  for (const bool mouse : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mouse ? ", with the mouse" : ", without the mouse"));
      support::WriteFile(dir / "s.script",
                         std::string("wait-key\n") + c.keys + "capture-text menu.txt\nkey Enter\n");
      const int code =
          launcher_test::RunLauncher(dir, c.arguments, mouse ? "" : "UNCHAINED_MOUSE=none");
      ASSERT_GE(code, 0) << "the launcher did not exit";
      EXPECT_EQ(code, c.exit_code) << support::ReadFile(dir / "err.txt");
    }
  }
  // The highlighted line is on the screen: black on cyan is not in a text
  // capture, but the list has scrolled so that p24 is its last row.
  support::WriteFile(dir / "s.script", "wait-key\ncapture-text menu.txt\nkey Escape\n");
  ASSERT_EQ(launcher_test::RunLauncher(dir, "--chosen 24 programs.txt", "UNCHAINED_MOUSE=none"),
            200);
  const std::vector<std::string> rows = launcher_test::Rows(dir / "menu.txt");
  ASSERT_GE(rows.size(), 22u);
  EXPECT_EQ(rows[21].substr(0, 6), "   p24");
  for (const char* bad : {"--chosen x programs.txt", "--chosen -1 programs.txt", "--chosen"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(launcher_test::RunLauncher(dir, bad), 2);
  }
  fs::remove_all(dir);
}

}  // namespace
