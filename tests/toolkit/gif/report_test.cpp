// What LoadGif records of a failed load: for each kind of bad file built by
// hand, the result code, the problem, the fields it knew and its wording.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/gif/gif_fixture.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"

namespace gif_test {
namespace {

// It also sets the mode's line width in the test. The eight pixel codes in Good and the wording
// "the mode's line is 8" depend on this value, so change them together.
constexpr uint16_t kLine = 8;  // every picture here is 8 pixels wide unless it is to be refused

// A one-row picture that loads: after the clear code, eight single-pixel codes fill one line of
// kLine pixels, then the end code closes the data. What isn't set here keeps its GifSpec default.
GifSpec Good() {
  GifSpec s;
  s.width = kLine;
  s.data = Codes({kClear, 1, 2, 3, 4, 5, 6, 7, 8, kEnd});
  return s;
}

// Applies one change to a fresh Good() before the file is built, so a refusal can be put down to
// that change alone.
template <typename Change>
Bytes Built(Change change) {
  GifSpec s = Good();
  change(s);
  return BuildGif(s);
}

// Keep must not exceed the file's length: resize would then pad with zero bytes instead of
// cutting.
Bytes Cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// Gives the characters alone, with no terminating zero, so "GI" really is a file of two bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The defaults describe a successful load with nothing recorded, so each row below names only what
// differs from that.
struct Case {
  const char* name;
  // For kNoFile and kFolder the bytes are not used.
  enum Kind { kFile, kNoFile, kFolder } kind = kFile;
  Bytes bytes = {};
  uint32_t heap_kb = 0;  // 0: all conventional memory
  // Result and problem are checked separately because neither gives the other: EndsEarly comes
  // with kGifNotGif after "GI", kGifUnsupported after "GIF87" and kGifReadError inside the colour
  // table.
  uint8_t result = kGifOk;
  GifProblem problem = GifProblem::None;
  const char* text = "";
  // Zero means the load was refused before the value was recorded: code size 4 leaves all three at
  // 0, while 4000 wide has its width and height but no colours.
  uint16_t width = 0, height = 0, colours = 0;
  // Not a refusal: a picture whose data is cut short still returns kGifOk, and this flag is the
  // only sign of it.
  bool data_ended = false;
};

class GifReportTest : public GifFixture {};

TEST_F(GifReportTest, EachRefusalRecordsItsProblem) {
  const Bytes good = BuildGif(Good());
  const Case cases[] = {
      {.name = "good", .bytes = good, .width = kLine, .height = 1, .colours = 256},
      {.name = "missing",
       .kind = Case::kNoFile,
       .result = kGifReadError,
       .problem = GifProblem::OpenFailed,
       .text = "no such file"},
      {.name = "a folder",
       .kind = Case::kFolder,
       .result = kGifReadError,
       .problem = GifProblem::OpenFailed,
       .text = "access denied"},
      {.name = "low heap",
       .bytes = good,
       .heap_kb = 66,  // the window would leave the heap low
       .result = kGifReadError,
       .problem = GifProblem::NoBuffer,
       .text = "not enough memory to read it"},
      {.name = "empty",
       .bytes = {},
       .result = kGifNotGif,  // no byte to read, so no failed read either
       .problem = GifProblem::EmptyFile,
       .text = "the file is empty"},
      {.name = "two bytes",
       .bytes = Text("GI"),
       .result = kGifNotGif,
       .problem = GifProblem::EndsEarly,
       .text = "the file ends early"},
      {.name = "a bitmap",
       .bytes = Text("BM6\x0c this is a Windows bitmap"),
       .result = kGifNotGif,
       .problem = GifProblem::NotGif,
       .text = "not a GIF picture"},
      {.name = "version cut",
       .bytes = Text("GIF87"),
       .result = kGifUnsupported,
       .problem = GifProblem::EndsEarly,
       .text = "the file ends early"},
      {.name = "version 90a",
       .bytes = Built([](GifSpec& s) { s.version = "90a"; }),
       .result = kGifUnsupported,
       .problem = GifProblem::Version,
       .text = "GIF version 90a"},
      {.name = "extension 02h",
       .bytes = Built([](GifSpec& s) {
         // Extension introducer, label 02h, then an empty sub-block list, so the block is well
         // formed and only its label is at issue.
         s.before_image = {0x21, 0x02, 0x00};
       }),
       .result = kGifUnsupported,
       .problem = GifProblem::Extension,
       .text = "unknown extension block 02h"},
      {.name = "trailer first",
       .bytes = Built([](GifSpec& s) { s.before_image = {0x3B}; }),
       .result = kGifNoPicture,
       .problem = GifProblem::NoImage,
       .text = "no picture in the file"},
      {.name = "code size 4",
       .bytes = Built([](GifSpec& s) { s.code_size = 4; }),
       .result = kGifUnsupported,
       .problem = GifProblem::CodeSize,
       .text = "LZW code size 4, the loader takes 8"},
      {.name = "4000 wide",
       .bytes = Built([](GifSpec& s) { s.width = 4000; }),
       .result = kGifUnsupported,
       .problem = GifProblem::Width,
       .text = "4000 pixels wide, the mode's line is 8",
       .width = 4000,
       .height = 1},
      {.name = "64 colours",
       .bytes = Built([](GifSpec& s) { s.global_bits = 6; }),
       .result = kGifUnsupported,
       .problem = GifProblem::Colours,
       .text = "64 colours, the loader takes 256",
       .width = kLine,
       .height = 1,
       .colours = 64},
      {.name = "no colour table",
       .bytes = Built([](GifSpec& s) { s.global_bits = 0; }),
       .result = kGifNoPicture,
       .problem = GifProblem::NoColourTable,
       .text = "no colour table",
       .width = kLine,
       .height = 1},
      {.name = "bad code",
       .bytes = Built([](GifSpec& s) {
         // After a clear, new table entries start at 258, so 300 straight after the first pixel
         // names an entry that cannot exist yet.
         s.data = Codes({kClear, 1, 300, 2, kEnd});
       }),
       .result = kGifNoPicture,
       .problem = GifProblem::BadData,
       .text = "damaged picture data",
       .width = kLine,
       .height = 1,
       .colours = 256},
      // 13 header bytes, then the walk looks past the end of the colour table.
      {.name = "cut in the colour table",
       .bytes = Cut(good, 13 + 300),
       .result = kGifReadError,
       .problem = GifProblem::EndsEarly,
       .text = "the file ends early"},
      {.name = "cut in the data",
       .bytes = Cut(Built([](GifSpec& s) { s.height = 4; }), good.size() - 6),
       .width = kLine,
       .height = 4,
       .colours = 256,
       .data_ended = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartPc(c.heap_kb);
    // Every case uses the same name. remove_all takes away a file or a folder and accepts neither
    // being there, so no case sees its predecessor's leftovers.
    std::filesystem::remove_all(dir_ / "T.GIF");
    if (c.kind == Case::kFile) Put("T.GIF", c.bytes);
    if (c.kind == Case::kFolder) std::filesystem::create_directory(dir_ / "T.GIF");
    ScreenState.LineWidth = kLine;
    // A stale value unlike None also catches a successful load that fails to reset the field.
    GifReport.Problem = GifProblem::BadData;  // each load sets its own
    EXPECT_EQ(Load("T.GIF"), c.result);
    EXPECT_EQ(GifReport.Problem, c.problem);
    EXPECT_EQ(std::string(GifProblemText(GifReport).view()), c.text);
    EXPECT_EQ(GifReport.LineWidth, kLine);
    // Checks both directions: a failed open must leave a DOS error code, and every other outcome
    // must leave zero.
    EXPECT_EQ(GifReport.DosError != 0, c.problem == GifProblem::OpenFailed);
    EXPECT_EQ(GifReport.Width, c.width);
    EXPECT_EQ(GifReport.Height, c.height);
    EXPECT_EQ(GifReport.Colours, c.colours);
    EXPECT_EQ(GifReport.DataEnded, c.data_ended);
  }
}

// DOS's open errors in words, the codes as DOS documents them.
TEST(DosOpenErrorText, NamesTheCommonCodes) {
  EXPECT_EQ(std::string(DosOpenErrorText(2).view()), "no such file");
  EXPECT_EQ(std::string(DosOpenErrorText(3).view()), "no such folder");
  EXPECT_EQ(std::string(DosOpenErrorText(4).view()), "too many files open");
  EXPECT_EQ(std::string(DosOpenErrorText(5).view()), "access denied");
  // A code without wording of its own is reported by its number.
  EXPECT_EQ(std::string(DosOpenErrorText(12).view()), "cannot be opened (DOS error 12)");
}

}  // namespace
}  // namespace gif_test
