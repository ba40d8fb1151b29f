// The launcher with more programs than rows and names longer than the usual
// column: the list scrolls to keep the chosen line on the screen, the names
// are whole, and the index of the line is still the exit code.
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

TEST(LauncherLongList, ItScrollsToTheChosenLineAndKeepsLongNamesWhole) {
  const fs::path dir =
      fs::temp_directory_path() / ("unchained-launcher-long-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // 30 programs; the list has 19 rows (rows 3 to 21 of the screen).
  std::ofstream list(dir / "programs.txt");
  for (int i = 0; i < 30; ++i) list << "program_number_" << i << "\tNumber " << i << "\n";
  list.close();
  struct Step {
    const char* what;
    std::string keys;
    int exit_code;
    int top;
  };
  // Key waits enough for an arrow key to be read (two bytes) and the menu drawn
  // again before the next key comes.
  const auto press = [](const std::string& key) {
    return "key " + key + "\nwait-key\nwait-key\nwait-key\nwait-key\n";
  };
  std::string twenty_downs;
  for (int i = 0; i < 20; ++i) twenty_downs += press("Down");
  const std::vector<Step> steps = {
      {"End scrolls to the last", press("End"), 29, 11},
      {"twenty Downs scroll by two", twenty_downs, 20, 2},
      {"End then Home scrolls back", press("End") + press("Home"), 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    support::WriteFile(dir / "s.script",
                       "wait-key\n" + s.keys + "capture-text menu.txt\nkey Enter\n");
    const int code = launcher_test::RunLauncher(dir, "programs.txt", "UNCHAINED_MOUSE=none");
    ASSERT_GE(code, 0) << "the launcher did not exit";
    EXPECT_EQ(code, s.exit_code) << support::ReadFile(dir / "err.txt");
    const std::vector<std::string> rows = launcher_test::Rows(dir / "menu.txt");
    ASSERT_GE(rows.size(), 22u);
    // The name column: the longest name (17 characters) and a blank.
    const std::string top = "program_number_" + std::to_string(s.top);
    EXPECT_EQ(rows[3],
              "   " + top + std::string(18 - top.size(), ' ') + "Number " + std::to_string(s.top));
    const std::string bottom = "program_number_" + std::to_string(s.top + 18);
    EXPECT_EQ(rows[21].substr(0, 3 + bottom.size()), "   " + bottom);
  }
  fs::remove_all(dir);
}

}  // namespace
