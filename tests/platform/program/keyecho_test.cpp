// The PC end to end: a headless script drives the keyecho program through the
// keyboard and the mouse; its console text must arrive both on the emulated
// text screen and on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace platform::testing {
namespace {

void WriteScript(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

TEST(Keyecho, KeysAndMouseReachTheProgramAndItsTextReachesScreenAndStdout) {
  const support::TempDir dir("keyecho");
  WriteScript(dir / "s.script",
              "wait-key\n"
              "key a\n"
              "mouse 16 8      # 16 mickeys right = 16 pixels, 8 down = 4 pixels\n"
              "press left\n"
              "wait-key\n"
              "key F1          # an extended key: 0, then its scan code 59\n"
              "wait-key\n"
              "wait-key\n"
              "release left\n"
              "key Enter\n"
              "wait-key\n"
              "capture-text screen.txt\n"
              "key Escape\n");
  const support::ProcessResult r =
      support::RunProgramProcess("keyecho", dir.path(), {{"UNCHAINED_SCRIPT", "s.script"}});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  const std::string lines =
      "keyecho ready, mouse present\n"
      "key 97 mouse 336 104 1\n"
      "key 0 mouse 336 104 1\n"
      "key 59 mouse 336 104 1\n"
      "key 13 mouse 336 104 0\n";
  EXPECT_EQ(r.out, lines + "bye\n");
  const std::string screen = support::ReadFile(dir / "screen.txt");
  EXPECT_EQ(screen.substr(0, lines.size()), lines);
  EXPECT_EQ(screen.find_first_not_of('\n', lines.size()), std::string::npos)
      << "the rest of the 25-line screen is blank";
}

TEST(Keyecho, WithoutAMouseDriverTheResetFails) {
  const support::TempDir dir("keyecho-nomouse");
  WriteScript(dir / "s.script", "wait-key\nkey b\nwait-key\nkey Escape\n");
  const support::ProcessResult r = support::RunProgramProcess(
      "keyecho", dir.path(), {{"UNCHAINED_SCRIPT", "s.script"}, {"UNCHAINED_MOUSE", "none"}});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.out, "keyecho ready, mouse absent\nkey 98\nbye\n");
}

TEST(Keyecho, AWaitTheScriptNeverAnswersEndsWith125AndSaysSo) {
  const support::TempDir dir("keyecho-exhausted");
  WriteScript(dir / "s.script", "wait-key\nkey x\n");
  const support::ProcessResult r =
      support::RunProgramProcess("keyecho", dir.path(), {{"UNCHAINED_SCRIPT", "s.script"}});
  EXPECT_EQ(r.exit_code, 125);
  EXPECT_NE(r.err.find("waits for a key"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "keyecho ready, mouse present\nkey 120 mouse 320 100 0\n");
}

TEST(Keyecho, NoScriptAtAllIsAnExhaustedScript) {
  const support::TempDir dir("keyecho-noscript");
  const support::ProcessResult r = support::RunProgramProcess("keyecho", dir.path(), {});
  EXPECT_EQ(r.exit_code, 125);
}

TEST(Keyecho, ABadScriptIsRefusedBeforeTheProgramStarts) {
  const support::TempDir dir("keyecho-bad");
  WriteScript(dir / "bad.script", "wait-key\nkey NoSuchKey\nsleep soon\n");
  const support::ProcessResult r =
      support::RunProgramProcess("keyecho", dir.path(), {{"UNCHAINED_SCRIPT", "bad.script"}});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "") << "the program never ran";
  EXPECT_NE(r.err.find("bad.script:2:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.script:3:"), std::string::npos) << r.err;
}

TEST(Keyecho, AnUnknownAdapterIsRefusedWithTheListOfNames) {
  const support::TempDir dir("keyecho-adapter");
  const support::ProcessResult r =
      support::RunProgramProcess("keyecho", dir.path(), {{"UNCHAINED_ADAPTER", "cga"}});
  EXPECT_EQ(r.exit_code, 2);
  for (const char* name : {"svga", "svga256", "svga-bios", "svga-0070", "svga-6f05", "svga-late",
                           "vga", "vga-code9", "ega"}) {
    EXPECT_NE(r.err.find(name), std::string::npos) << name << " in: " << r.err;
  }
}

TEST(Keyecho, WithoutConsoleFontsItSaysWhichPackageGivesThemAndEndsWith2) {
  const support::TempDir dir("keyecho-fonts");
  std::filesystem::create_directories(dir / "no-fonts");
  const support::ProcessResult r = support::RunProgramProcess(
      "keyecho", dir.path(), {{"UNCHAINED_FONT_DIR", (dir / "no-fonts").string()}});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "") << "the program never ran";
  EXPECT_EQ(r.err.rfind("keyecho: no 16-line console font", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("console-setup-linux"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace platform::testing
