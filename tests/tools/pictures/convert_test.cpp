// picturetool convert on PNG files written here with libpng.
#include "tools/pictures/convert.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gif_reading.h"
#include "tests/support/files.h"

namespace pictures {
namespace {

namespace fs = std::filesystem;

class Convert : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PillowAvailable()) GTEST_SKIP() << "convert reads pictures through Pillow";
    dir_ = fs::temp_directory_path() /
           ("picturetool_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// RGBA rows of 8-bit components.
void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// Four opaque quadrants, red, green, blue and white, 64x32; the top right quadrant's left half
// is transparent.
std::vector<uint8_t> Quadrants() {
  std::vector<uint8_t> rgba(64 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &rgba[(y * 64 + x) * 4];
      int q = (y >= 16) * 2 + (x >= 32);
      const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
      p[0] = colours[q][0], p[1] = colours[q][1], p[2] = colours[q][2];
      p[3] = (q == 1 && x < 48) ? 0 : 255;
    }
  }
  return rgba;
}

Rgb ColourAt(const DecodedGif& gif, int x, int y) { return gif.image.palette[gif.image.At(x, y)]; }

TEST_F(Convert, ScalesToFitLetterboxedAndReduces) {
  WritePng(Path("in.png"), 64, 32, Quadrants());
  struct Case {
    bool dither;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.dither ? "dithered" : "plain");
    ASSERT_EQ(ConvertPicture(Path("in.png"), Path("out.gif"), 320, 200, {.dither = c.dither}), "");
    std::string error;
    std::optional<DecodedGif> gif = DecodeWithGiflib(Path("out.gif"), &error);
    ASSERT_TRUE(gif.has_value()) << error;
    EXPECT_EQ(LoaderRefusal(support::ReadBytes(Path("out.gif")), 320), "");
    EXPECT_EQ(gif->global_colours, 256);
    ASSERT_EQ(gif->image.width, 320);
    ASSERT_EQ(gif->image.height, 200);
    // 64x32 scaled by 5 is 320x160, centred: black bars of 20 rows above and below.
    struct Spot {
      int x, y;
      Rgb colour;
    };
    const Spot spots[] = {
        {160, 5, {0, 0, 0}},         {10, 195, {0, 0, 0}}, {80, 60, {255, 0, 0}},
        {290, 60, {0, 255, 0}},      {200, 60, {0, 0, 0}}, {80, 140, {0, 0, 255}},
        {240, 140, {255, 255, 255}}, {319, 19, {0, 0, 0}},
    };
    for (const Spot& s : spots) {
      Rgb got = ColourAt(*gif, s.x, s.y);
      EXPECT_LE(std::abs(got.r - s.colour.r) + std::abs(got.g - s.colour.g) +
                    std::abs(got.b - s.colour.b),
                6)
          << "at " << s.x << "," << s.y << ": " << int(got.r) << " " << int(got.g) << " "
          << int(got.b);
    }
  }
}

// A red square keeps its shape on the screen: with pixels as wide as tall it is 200 columns wide in
// 200 rows; with the wide pixels of 320x400 (5/3) 120 columns, with the tall ones of 320x200
// (5/6) 240 columns, always centred.
TEST_F(Convert, PixelAspectKeepsTheShape) {
  std::vector<uint8_t> square(64 * 64 * 4);
  for (size_t i = 0; i < square.size(); i += 4) square[i] = 255, square[i + 3] = 255;
  WritePng(Path("square.png"), 64, 64, square);
  struct Case {
    double aspect;
    int first_column;  // of the square; it ends as far from the right edge
  };
  for (Case c : {Case{1.0, 60}, Case{5.0 / 3, 100}, Case{5.0 / 6, 40}}) {
    SCOPED_TRACE(c.aspect);
    ASSERT_EQ(
        ConvertPicture(Path("square.png"), Path("out.gif"), 320, 200, {.pixel_aspect = c.aspect}),
        "");
    std::string error;
    std::optional<DecodedGif> gif = DecodeWithGiflib(Path("out.gif"), &error);
    ASSERT_TRUE(gif.has_value()) << error;
    for (int y : {2, 100, 197}) {
      EXPECT_EQ(ColourAt(*gif, c.first_column - 2, y), (Rgb{0, 0, 0})) << y;
      EXPECT_EQ(ColourAt(*gif, c.first_column + 2, y), (Rgb{255, 0, 0})) << y;
      EXPECT_EQ(ColourAt(*gif, 319 - c.first_column - 2, y), (Rgb{255, 0, 0})) << y;
      EXPECT_EQ(ColourAt(*gif, 319 - c.first_column + 2, y), (Rgb{0, 0, 0})) << y;
    }
  }
}

TEST_F(Convert, UnreadableInputsFailCleanly) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file at all
  };
  const Case cases[] = {
      {"missing.png", nullptr}, {"text.png", "not a picture\n"}, {"empty.png", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.contents != nullptr) {
      FILE* f = std::fopen(Path(c.name).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(c.contents, f);
      std::fclose(f);
    }
    EXPECT_NE(ConvertPicture(Path(c.name), Path("out.gif"), 320, 200, {}), "");
    EXPECT_FALSE(fs::exists(Path("out.gif")));
  }
}

// The program itself: exit code 0 and a file for a good command; 2 and no file for a
// malformed command line, 1 for a command that fails.
TEST_F(Convert, CommandLine) {
  WritePng(Path("in.png"), 64, 32, Quadrants());
  const std::string tool = std::string(UNCHAINED_BIN_DIR) + "/picturetool";
  struct Case {
    std::string arguments;
    int exit_code;
    const char* made;  // the file the command writes, or nullptr
  };
  const Case cases[] = {
      {"convert " + Path("in.png") + " " + Path("a.gif") + " 640 400 --dither", 0, "a.gif"},
      {"convert " + Path("in.png") + " " + Path("b.gif") + " 640", 2, nullptr},
      {"convert " + Path("in.png") + " " + Path("c.gif") + " 640 0", 2, nullptr},
      {"convert " + Path("in.png") + " " + Path("d.gif") + " 640 x4", 2, nullptr},
      {"convert " + Path("in.png") + " " + Path("g.gif") + " 320 400 --pixel-aspect=1.667", 0,
       "g.gif"},
      {"convert " + Path("in.png") + " " + Path("h.gif") + " 320 400 --pixel-aspect=wide", 2,
       nullptr},
      {"convert " + Path("in.png") + " " + Path("i.gif") + " 320 400 --sharpen", 2, nullptr},
      {"draw LOADDEMO.GIF " + Path("e.gif"), 0, "e.gif"},
      {"draw NOSUCH.GIF " + Path("f.gif"), 1, nullptr},
      {"", 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    int status = std::system((tool + " " + c.arguments + " 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
    if (c.made != nullptr) {
      std::string error;
      std::optional<DecodedGif> gif = DecodeWithGiflib(Path(c.made), &error);
      EXPECT_TRUE(gif.has_value()) << error;
    }
  }
}

}  // namespace
}  // namespace pictures
