// ./unchained with a bad setting stops before the tour, the menu or the
// program, with the PC's own message and its exit code 2. The script runs in a
// copy of the tree whose build step does nothing and whose build/bin is this
// build's, so the test neither builds nor waits for a build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

class BadSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path source = UNCHAINED_SOURCE_DIR;
    tree_ = fs::temp_directory_path() / ("unchained-bad-settings-" + std::to_string(getpid()));
    fs::remove_all(tree_);
    fs::create_directories(tree_ / "scripts");
    fs::create_directories(tree_ / "build");
    fs::create_directories(tree_ / "stubs");
    fs::copy_file(source / "unchained", tree_ / "unchained");
    for (const char* folder : {"demos", "examples", "programs", "tools"}) {
      if (fs::exists(source / folder))
        fs::create_directory_symlink(source / folder, tree_ / folder);
    }
    fs::create_directory_symlink(UNCHAINED_BIN_DIR, tree_ / "build" / "bin");
    // The setup and cmake that the script's build step calls: already done.
    for (const fs::path& stub : {tree_ / "scripts" / "setup", tree_ / "stubs" / "cmake"}) {
      support::WriteFile(stub, "#!/bin/sh\nexit 0\n");
      fs::permissions(stub, fs::perms::owner_all);
    }
  }
  void TearDown() override { fs::remove_all(tree_); }

  // ./unchained ARGUMENTS with the VARIABLES, headless; its exit code.
  int Run(const std::string& variables, const std::string& arguments) {
    return support::Shell(
               "env -u DISPLAY -u WAYLAND_DISPLAY -u UNCHAINED_ADAPTER "
               "-u UNCHAINED_MOUSE -u UNCHAINED_TIME PATH=" +
                   support::Quote(tree_ / "stubs") + ":\"$PATH\" " +
                   "UNCHAINED_FRONTEND=headless " + variables + " ./unchained " + arguments,
               tree_)
        .exit_code;
  }

  fs::path tree_;
};

TEST_F(BadSettings, ItStopsWithThePcsMessageBeforeAnyProgramRuns) {
  struct Case {
    const char* variables;
    const char* arguments;
    const char* message;  // the start of the one line on standard error
  };
  const Case cases[] = {
      {"", "--adapter banana tour",
       "unchained: UNCHAINED_ADAPTER=banana: unknown adapter (known: svga, "},
      {"", "--adapter=banana run drawdemo",
       "unchained: UNCHAINED_ADAPTER=banana: unknown adapter (known: svga, "},
      {"", "--adapter banana",
       "unchained: UNCHAINED_ADAPTER=banana: unknown adapter (known: svga, "},
      {"UNCHAINED_TIME=nonsense", "tour",
       "unchained: UNCHAINED_TIME=nonsense: not a date and time (YYYY-MM-DD HH:MM:SS or "
       "HH:MM:SS)\n"},
      {"UNCHAINED_MOUSE=maybe", "run mousedemo",
       "unchained: UNCHAINED_MOUSE=maybe: not a mouse setting (none, present)\n"},
      {"UNCHAINED_HEAP_KB=0", "run drawdemo",
       "unchained: UNCHAINED_HEAP_KB=0: not a heap size in KB from 1 to 640\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variables) + " ./unchained " + c.arguments);
    EXPECT_EQ(Run(c.variables, c.arguments), 2);
    const std::string err = support::ReadFile(tree_ / "err.txt");
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(support::ReadFile(tree_ / "out.txt"), "");
    EXPECT_FALSE(fs::exists(tree_ / "out")) << "a program ran";
  }
}

TEST_F(BadSettings, WithGoodSettingsTheSameTreeRunsTheProgram) {
  // The other test's tree is sound: here the program does run and leave its captures.
  EXPECT_EQ(Run("", "--adapter vga run drawdemo"), 0) << support::ReadFile(tree_ / "err.txt");
  EXPECT_TRUE(fs::exists(tree_ / "out" / "tour" / "drawdemo" / "drawdemo-1.png"));
}

}  // namespace
