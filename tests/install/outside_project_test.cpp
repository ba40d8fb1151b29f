// A project outside the tree uses an installed unchained as any CMake package:
// find_package(unchained), link unchained::toolkit, include the headers as the
// demos do. A demo's own source files, copied there, build and draw the same
// picture as the demo built here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDemo = "drawdemo";
constexpr const char* kScript = "wait-key\ncapture picture.png\nkey Escape\n";

// Runs a program headless in `dir` with the script.
support::ProcessResult RunHeadless(const fs::path& program, const fs::path& dir) {
  support::WriteFile(dir / "script.txt", kScript);
  return support::Shell(
      "UNCHAINED_FRONTEND=headless UNCHAINED_SCRIPT=script.txt UNCHAINED_CAPTURE_DIR=. " +
          support::Quote(program),
      dir);
}

// A step's output streams, for the message of a failed step.
std::string Output(const support::ProcessResult& step) { return step.out + step.err; }

class OutsideProject : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("unchained-outside-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_F(OutsideProject, BuildsADemoAgainstAStagedInstallAndDrawsTheSamePicture) {
  const fs::path prefix = root_ / "prefix";
  const support::ProcessResult install = support::Shell(
      std::string(UNCHAINED_CMAKE) + " --install " + support::Quote(UNCHAINED_BUILD_DIR) +
          " --prefix " + support::Quote(prefix),
      root_);
  ASSERT_EQ(install.exit_code, 0) << Output(install);
  for (const char* staged : {"include/toolkit/modes.h", "include/platform/program.h",
                             "lib/cmake/unchained/unchainedConfig.cmake", "bin/picturetool",
                             "bin/flicenc", "share/unchained/SVGA256.BGI"}) {
    EXPECT_TRUE(fs::exists(prefix / staged)) << staged;
  }

  // The demo's files as they are, and a CMakeLists.txt a user would write.
  const fs::path project = root_ / "app";
  fs::create_directories(project);
  for (const auto& entry :
       fs::directory_iterator(fs::path(UNCHAINED_SOURCE_DIR) / "demos" / kDemo)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".cpp" || ext == ".h")
      fs::copy_file(entry.path(), project / entry.path().filename());
  }
  support::WriteFile(project / "CMakeLists.txt",
                     "cmake_minimum_required(VERSION 3.25)\n"
                     "project(app LANGUAGES CXX)\n"
                     "set(CMAKE_CXX_STANDARD 20)\n"
                     "find_package(unchained REQUIRED)\n"
                     "file(GLOB sources *.cpp)\n"
                     "add_executable(app ${sources})\n"
                     "target_link_libraries(app PRIVATE unchained::toolkit)\n");
  const fs::path build = root_ / "build";
  const std::string configure = std::string(UNCHAINED_CMAKE) + " -S " + support::Quote(project) +
                                " -B " + support::Quote(build) +
                                " -G Ninja -DCMAKE_PREFIX_PATH=" + support::Quote(prefix) +
                                " -DCMAKE_CXX_COMPILER=" + UNCHAINED_CXX_COMPILER +
                                " '-DCMAKE_CXX_FLAGS=" + UNCHAINED_CXX_FLAGS + "'";
  const support::ProcessResult configured = support::Shell(configure, root_);
  ASSERT_EQ(configured.exit_code, 0) << Output(configured);
  const support::ProcessResult built =
      support::Shell(std::string(UNCHAINED_CMAKE) + " --build " + support::Quote(build), root_);
  ASSERT_EQ(built.exit_code, 0) << Output(built);

  const fs::path outside_run = root_ / "outside";
  const fs::path inside_run = root_ / "inside";
  fs::create_directories(outside_run);
  fs::create_directories(inside_run);
  const support::ProcessResult outside = RunHeadless(build / "app", outside_run);
  ASSERT_EQ(outside.exit_code, 0) << Output(outside);
  const support::ProcessResult inside =
      RunHeadless(fs::path(UNCHAINED_BIN_DIR) / kDemo, inside_run);
  ASSERT_EQ(inside.exit_code, 0) << Output(inside);
  const std::string picture = support::ReadFile(outside_run / "picture.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(picture, support::ReadFile(inside_run / "picture.png"));
}

}  // namespace
