// What FliOpen records when it fails: for each kind of bad file built by hand,
// FliError, the problem and its wording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/toolkit/fli/fli_pc.h"
#include "toolkit/fli.h"

namespace fli_testing {
namespace {

class FliReportTest : public FliPc {};

TEST_F(FliReportTest, EachFailedOpenRecordsItsProblem) {
  const Bytes header = FileHeader(0xAF12, 1, 320, 200, 70);
  const std::string text = "GIF89a, not an FLI file at all, but long enough for its header.....";
  struct Case {
    const char* name;
    enum Kind { kFile, kNoFile, kFolder } kind = kFile;
    Bytes bytes = {};
    FliProblem problem = FliProblem::None;
    const char* says = "";
    uint16_t magic = 0;
  } cases[] = {
      {.name = "good", .bytes = Concat({header, Block({}, 0)})},
      {.name = "missing",
       .kind = Case::kNoFile,
       .problem = FliProblem::OpenFailed,
       .says = "no such file"},
      {.name = "a folder",
       .kind = Case::kFolder,
       .problem = FliProblem::OpenFailed,
       .says = "access denied"},
      {.name = "empty", .bytes = {}, .problem = FliProblem::EmptyFile, .says = "the file is empty"},
      {.name = "text",
       .bytes = Bytes(text.begin(), text.end()),
       .problem = FliProblem::NotFli,
       .says = "not an FLI or FLC animation",
       .magic = 0x6139},  // "9a" of "GIF89a", low byte first
      {.name = "three bytes",
       .bytes = {0x12, 0x34, 0x56},
       .problem = FliProblem::EndsEarly,
       .says = "the file ends early"},
      {.name = "header cut",
       .bytes = Bytes(header.begin(), header.begin() + 12),
       .problem = FliProblem::EndsEarly,
       .says = "the file ends early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "T.FLI");
    if (c.kind == Case::kFile) WriteFile("T.FLI", c.bytes);
    if (c.kind == Case::kFolder) fs::create_directory(dir_ / "T.FLI");
    FliReport.Problem = FliProblem::ReadFailed;  // each open sets its own
    FliFile f;
    FliOpen(f, "T.FLI", 4096);
    EXPECT_EQ(f.Flags, c.problem == FliProblem::None ? 0 : FliError);
    EXPECT_EQ(FliReport.Problem, c.problem);
    EXPECT_EQ(std::string(FliProblemText(FliReport).view()), c.says);
    EXPECT_EQ(FliReport.DosError != 0, c.problem == FliProblem::OpenFailed);
    EXPECT_EQ(FliReport.Magic, c.magic);
    FliClose(f);
  }
}

}  // namespace
}  // namespace fli_testing
