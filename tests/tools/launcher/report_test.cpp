// The launcher given what the last program left (a second file, written by
// ./unchained when a program failed or wrote text): it shows that first, below
// the title, and only a key brings the menu back; the key chooses nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/tools/launcher/launcher_run.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::Rows;
using launcher_test::RunLauncher;

std::string Numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

struct Case {
  const char* what;
  std::string report;
  std::vector<std::string> rows;  // screen rows 2 on: the report, one column in
  const char* key;                // the key that leaves the report
  const char* then;               // keys for the menu after it
  int exit_code;
};

TEST(LauncherReport, ItShowsTheReportUntilAKeyAndTheKeyChoosesNothing) {
  const fs::path dir =
      fs::temp_directory_path() / ("unchained-launcher-report-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  support::WriteFile(dir / "demos.txt", "alpha\tThe first\nbeta\tThe second\n");
  std::vector<std::string> long_rows = {" line 1", " ... 20 lines left out ..."};
  for (int i = 22; i <= 40; ++i) long_rows.push_back(" line " + std::to_string(i));
  const std::vector<Case> cases = {
      {"a failed program's message; Enter leaves and does not run the first",
       "mousedemo ended with exit code 1\n\nMouse not present !!!\r\n",
       {" mousedemo ended with exit code 1", "", " Mouse not present !!!", ""},
       "Enter",
       "key Down\nwait-key\nwait-key\nwait-key\nkey Enter\n",
       1},
      {"a report too long keeps its first and last lines", Numbered(40), long_rows, "Space",
       "key Enter\n", 0},
      {"tabs, control codes and long lines; an arrow key leaves and does not move",
       "a\tb\x07"
       "c\n" +
           std::string(78, 'y') + "\n" + std::string(100, 'x'),
       {" a       b c", " " + std::string(78, 'y'), " " + std::string(78, 'x'),
        " " + std::string(22, 'x'), ""},
       "Down",
       "key Enter\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::WriteFile(dir / "report.txt", c.report);
    // Enough waits after each key for a two-byte key to be read and the screen drawn.
    support::WriteFile(dir / "s.script",
                       "wait-key\ncapture-text shown.txt\nkey " + std::string(c.key) +
                           "\nwait-key\nwait-key\nwait-key\nwait-key\ncapture-text menu.txt\n" +
                           c.then);
    fs::remove(dir / "shown.txt");
    fs::remove(dir / "menu.txt");
    EXPECT_EQ(RunLauncher(dir, "demos.txt report.txt", "UNCHAINED_MOUSE=none"), c.exit_code)
        << support::ReadFile(dir / "err.txt");

    const std::vector<std::string> shown = Rows(dir / "shown.txt");
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown[0], "  unchained: the demos");
    EXPECT_EQ(shown[1], "");
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(shown[2 + i], c.rows[i]) << "row " << 2 + i;
    EXPECT_EQ(shown[24], "  Press a key for the menu");

    // The menu as it is without a report: nothing of the report is left.
    const std::vector<std::string> menu = Rows(dir / "menu.txt");
    ASSERT_EQ(menu.size(), 25u);
    EXPECT_EQ(menu[2], "");
    EXPECT_EQ(menu[3], "   alpha       The first");
    EXPECT_EQ(menu[4], "   beta        The second");
    EXPECT_EQ(menu[5], "");
    EXPECT_EQ(menu[24].substr(0, 15), "  Up/Down or th");
  }
  fs::remove_all(dir);
}

}  // namespace
