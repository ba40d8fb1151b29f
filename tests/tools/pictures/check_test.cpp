// `picturetool check`: one line on standard output for every file, exit code
// 0 when the toolkit's loader takes it, 1 with the reason when not.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/toolkit/gif/gif_builder.h"
#include "tools/pictures/gif_file.h"
#include "tools/pictures/image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using Outcome = support::ProcessResult;

// The file name is passed relative to dir, because the tool repeats it as given at the start of
// its answer and the expected lines hold the bare name.
Outcome Check(const fs::path& dir, const std::string& file) {
  return support::Shell("'" UNCHAINED_BIN_DIR "/picturetool' check '" + file + "'", dir);
}

// A picture of diagonal stripes through all 256 colours, written by giflib.
void WriteStripes(const fs::path& path, int width, int height) {
  pictures::IndexedImage image(width, height);
  for (int y = 0; y < height; ++y) {
    // The cast wraps modulo 256, so x = 10, y = 100 gives 310 and is stored as 54.
    for (int x = 0; x < width; ++x) image.At(x, y) = static_cast<uint8_t>(x + 3 * y);
  }
  // Red alone differs in every entry, so the table holds 256 distinct colours; entry 1 is (1, 254,
  // 0x54).
  for (int i = 0; i < 256; ++i) {
    image.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                        static_cast<uint8_t>(i ^ 0x55)};
  }
  // WriteGif answers with an empty string on success. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  ASSERT_EQ(pictures::WriteGif(path.string(), image), "");
}

// A real PNG, written by libpng.
void WritePng(const fs::path& path, int width, int height) {
  // libpng's simplified interface wants the structure zeroed and its version set before any other
  // use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  // PNG_FORMAT_GRAY takes one byte per pixel. Widening before the multiplication keeps the product
  // out of int.
  const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0x80);
  // A row stride of 0 tells libpng that the rows are packed without gaps; grey needs no colour
  // map, hence the last null.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

TEST(PicturetoolCheck, SaysWhereAFileLoadsOrWhyNot) {
  support::TempDir dir("picturetool-check");
  WriteStripes(dir / "GOOD.GIF", 320, 400);
  WriteStripes(dir / "a-long-name-640.gif", 640, 400);  // no DOS name: checked as a copy
  WriteStripes(dir / "NARROW.GIF", 360, 240);
  WriteStripes(dir / "WIDE.GIF", 4000, 2);
  gif_test::GifSpec colours;
  colours.width = 320;
  // Six bits make a table of 2^6 = 64 entries, the number the refusal must name.
  colours.global_bits = 6;
  colours.data = gif_test::Codes({gif_test::kClear, 1, 2, gif_test::kEnd});
  support::WriteBytes(dir / "COLOURS.GIF", gif_test::BuildGif(colours));
  // The name says GIF and the bytes say PNG, so the refusal has to come from the contents.
  WritePng(dir / "PHOTO.GIF", 320, 200);
  Bytes cut = support::ReadBytes(dir / "GOOD.GIF");
  // Half the file still holds the header and the colour table, so the reason must be the early end
  // and not a bad signature.
  cut.resize(cut.size() / 2);
  support::WriteBytes(dir / "CUT.GIF", cut);

  struct Case {
    const char* file;
    int code;
    std::string says;  // after "FILE: "
  } cases[] = {
      {"GOOD.GIF", 0, "loads into SetMode's modes and InitUnchained (320x400, 256 colours)"},
      {"a-long-name-640.gif", 0,
       "loads into the SuperVGA mode (InitSuperVga) (640x400, 256 colours)"},
      {"NARROW.GIF", 0,
       "loads into SetModeSize(360, ...) after InitUnchained (360x240, 256 colours)"},
      {"WIDE.GIF", 1,
       "no mode of the toolkit has lines of 4000 pixels (320 to 360 or 640 to 720, in steps of 8)"},
      {"COLOURS.GIF", 1, "64 colours, the loader takes 256"},
      {"PHOTO.GIF", 1, "not a GIF picture"},
      {"CUT.GIF", 1, "the file ends early"},
      {"MISSING.GIF", 1, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome run = Check(dir.path(), c.file);
    EXPECT_EQ(run.exit_code, c.code) << run.err;
    // The comparison is exact, newline included: refusals also go to standard output, and standard
    // error stays empty.
    EXPECT_EQ(run.out, std::string(c.file) + ": " + c.says + "\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(PicturetoolCheck, TheHelpListsIt) {
  support::TempDir dir("picturetool-check-help");
  const std::string command =
      "'" UNCHAINED_BIN_DIR "/picturetool' --help >'" + (dir / "out.txt").string() + "'";
  // std::system gives a wait status, which is 0 only if the shell ran and the tool ended with exit
  // code 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(support::ReadFile(dir / "out.txt").find("picturetool check FILE"), std::string::npos);
}

}  // namespace
