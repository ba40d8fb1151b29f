// The tour beyond the demos: the examples and the user's programs with tour
// scripts run too, and the contact sheet shows them in groups, demos first,
// then examples, then programs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

TEST(TourGroups, DemosThenExamplesThenProgramsEachWithTheirFrames) {
  // A source tree of one of each, with the real scripts of the demo and the
  // example; the template stands in for a program of the user's.
  const fs::path root =
      fs::temp_directory_path() / ("unchained-tour-groups-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path source = root / "source", out = root / "out";
  const fs::path real = UNCHAINED_SOURCE_DIR;
  for (const char* folder : {"demos/drawdemo", "examples/pages_sprite_flip"}) {
    fs::create_directories(source / folder);
    fs::copy_file(real / folder / "tour.script", source / folder / "tour.script");
  }
  fs::create_directories(source / "programs/template_program");
  support::WriteFile(source / "programs/template_program/tour.script",
                     "wait-key\ncapture mine.png\nkey Escape\n");
  support::WriteFile(source / "programs/template_program/description.txt", "Mine\n");
  fs::create_directories(out / "data");

  const std::string command =
      "/usr/bin/python3 '" + real.string() + "/tools/tour/tour.py' --source '" + source.string() +
      "' --bin '" + UNCHAINED_BIN_DIR + "' --data '" + (out / "data").string() + "' --out '" +
      out.string() + "' >'" + (root / "tour.log").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << support::ReadFile(root / "tour.log");

  const std::string sheet = support::ReadFile(out / "index.html");
  size_t last = 0;
  for (const std::string part :
       {"<h1 class='group'>Demos</h1>", "<h2>drawdemo</h2>", "<img src='drawdemo/drawdemo-1.png'",
        "<h1 class='group'>Examples</h1>", "<h2>pages_sprite_flip</h2>",
        "<img src='pages_sprite_flip/sprite-frame1.png'", "<h1 class='group'>Programs</h1>",
        "<h2>template_program</h2><p>Mine</p>", "<img src='template_program/mine.png'"}) {
    const size_t at = sheet.find(part);
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, last) << part << " out of order";
    last = at;
  }
  EXPECT_EQ(support::ReadFile(out / "template_program/mine.png").rfind("\x89PNG", 0), 0u);
  fs::remove_all(root);
}

}  // namespace
