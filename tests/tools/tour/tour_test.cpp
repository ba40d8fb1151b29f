// The tour end to end: every built demo with a tour script runs headless, and
// the contact sheet shows a frame for every capture step of every script. A
// capture the run never made fails the tour.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshDirectory(const std::string& name) {
  const auto dir =
      fs::temp_directory_path() / ("unchained-tour-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The tour's exit code.
int RunTour(const fs::path& source, const fs::path& out, const std::string& extra = "") {
  const std::string command =
      "/usr/bin/python3 '" + std::string(UNCHAINED_SOURCE_DIR) + "/tools/tour/tour.py' --source '" +
      source.string() + "' --bin '" + UNCHAINED_BIN_DIR + "' --data '" + (out / "data").string() +
      "' --out '" + out.string() + "' " + extra + " >'" + (out / "tour.log").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "capture FILE" steps of a script, in order.
std::vector<std::string> Captures(const fs::path& script) {
  std::vector<std::string> files;
  std::istringstream lines(support::ReadFile(script));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command, file, more;
    if (words >> command >> file && !(words >> more) && command == "capture") {
      files.push_back(file);
    }
  }
  return files;
}

bool IsPng(const fs::path& path) {
  return support::ReadFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

TEST(Tour, TheContactSheetHasAFrameForEveryCaptureOfEveryTourScript) {
  const fs::path source = UNCHAINED_SOURCE_DIR;
  const fs::path out = FreshDirectory("all");
  // The demos run where their data files are, as the launcher runs them.
  fs::copy(fs::path(UNCHAINED_BIN_DIR) / ".." / "data", out / "data", fs::copy_options::recursive);
  ASSERT_EQ(RunTour(source, out), 0) << support::ReadFile(out / "tour.log");
  const std::string sheet = support::ReadFile(out / "index.html");
  int demos = 0;
  for (const auto& entry : fs::directory_iterator(source / "demos")) {
    const std::string name = entry.path().filename().string();
    if (!fs::exists(entry.path() / "tour.script")) continue;
    if (!fs::exists(fs::path(UNCHAINED_BIN_DIR) / name)) continue;
    ++demos;
    EXPECT_NE(sheet.find("<h2>" + name + "</h2>"), std::string::npos) << name;
    size_t last = 0;
    const std::vector<std::string> captures = Captures(entry.path() / "tour.script");
    EXPECT_FALSE(captures.empty()) << name << "'s tour shows nothing";
    for (const std::string& file : captures) {
      SCOPED_TRACE(name + "/" + file);
      EXPECT_TRUE(IsPng(out / name / file)) << "no PNG capture";
      // In the order of the script.
      const size_t at = sheet.find("<img src='" + name + "/" + file + "'");
      ASSERT_NE(at, std::string::npos) << "not on the sheet";
      EXPECT_GT(at, last);
      last = at;
    }
    EXPECT_TRUE(fs::exists(out / name / "console.txt")) << name;
    // Its clip, a recording of the run, plays on the sheet before the captures.
    const std::string clip = name + "/" + name + ".gif";
    EXPECT_EQ(support::ReadFile(out / clip).substr(0, 6), "GIF89a") << clip;
    const size_t clip_at = sheet.find("<img src='" + clip + "'");
    EXPECT_NE(clip_at, std::string::npos) << clip << " is not on the sheet";
    if (!captures.empty()) {
      EXPECT_LT(clip_at, sheet.find("<img src='" + name + "/" + captures.front() + "'")) << clip;
    }
  }
  EXPECT_GT(demos, 0) << "no demo has a tour script";
}

TEST(Tour, ACaptureTheRunNeverMadeFailsTheTourAndShowsOnTheSheet) {
  // A source tree of one demo whose script asks for a frame after the demo has ended.
  const fs::path source = FreshDirectory("missing-source");
  fs::create_directories(source / "demos" / "drawdemo");
  std::ofstream(source / "demos" / "drawdemo" / "tour.script")
      << "wait-key\ncapture first.png\nkey Escape\nwait-key\ncapture never.png\n";
  const fs::path out = FreshDirectory("missing");
  EXPECT_EQ(RunTour(source, out, "--only drawdemo"), 1) << support::ReadFile(out / "tour.log");
  EXPECT_TRUE(IsPng(out / "drawdemo" / "first.png"));
  const std::string sheet = support::ReadFile(out / "index.html");
  EXPECT_NE(sheet.find("missing: never.png"), std::string::npos) << sheet;
  EXPECT_NE(support::ReadFile(out / "tour.log").find("missing capture never.png"),
            std::string::npos);
}

}  // namespace
