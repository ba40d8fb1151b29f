// The encoder: chunk bytes worked out by hand from the format, the choice of
// the smallest chunk, the ring frame, and its files as ffmpeg decodes them.
#include "tools/flic/encoder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/toolkit/fli/ffmpeg_oracle.h"
#include "tests/toolkit/fli/sample_frames.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path FreshDir(const std::string& name) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("flic_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(FlicChunks, BytesWorkedOutByHand) {
  Bytes prev(320 * 20, 0);
  Bytes line10 = prev;
  for (int x = 5; x <= 7; ++x) line10[10 * 320 + x] = 9;
  Bytes line5 = prev;
  line5[5 * 320] = 3;
  line5[5 * 320 + 1] = 4;
  struct Case {
    const char* what;
    uint16_t type;
    const Bytes* previous;
    Bytes picture;
    uint16_t w, h;
    Bytes expect;
  } cases[] = {
      // One line: a packet count, then (3, 7) a run of three, (-2, 1, 2) two literals.
      {.what = "byte run",
       .type = flic::kByteRun,
       .previous = nullptr,
       .picture = {7, 7, 7, 1, 2},
       .w = 5,
       .h = 1,
       .expect = {2, 3, 7, 0xFE, 1, 2}},
      // First line 10, one line; one packet: skip 5, size -3 (a run), colour 9.
      {.what = "byte delta",
       .type = flic::kDeltaFli,
       .previous = &prev,
       .picture = line10,
       .w = 320,
       .h = 20,
       .expect = {10, 0, 1, 0, 1, 5, 0xFD, 9}},
      // One line; skip word -5; one packet: skip 0, one word (3, 4).
      {.what = "word delta",
       .type = flic::kDeltaFlc,
       .previous = &prev,
       .picture = line5,
       .w = 320,
       .h = 20,
       .expect = {1, 0, 0xFB, 0xFF, 1, 0, 0, 1, 3, 4}},
      {.what = "black",
       .type = flic::kBlack,
       .previous = nullptr,
       .picture = Bytes(16, 0),
       .w = 4,
       .h = 4,
       .expect = {}},
  };
  for (const Case& c : cases) {
    bool possible = false;
    const Bytes got = flic::EncodePicture(c.type, c.previous, c.picture, c.w, c.h, possible);
    EXPECT_TRUE(possible) << c.what;
    EXPECT_EQ(got, c.expect) << c.what;
  }
  bool possible = true;
  flic::EncodePicture(flic::kBlack, nullptr, {0, 1, 0, 0}, 2, 2, possible);
  EXPECT_FALSE(possible) << "black only for a black picture";
  flic::EncodePicture(flic::kCopy, nullptr, Bytes(100 * 100), 100, 100, possible);
  EXPECT_FALSE(possible) << "copy only for 320x200";
  flic::EncodePicture(flic::kDeltaFlc, &prev, Bytes(prev.size()), 319, 20, possible);
  EXPECT_FALSE(possible) << "word delta only for even widths";
}

TEST(FlicChunks, ColourPacketsForChangedEntries) {
  flic::Palette before{};
  flic::Palette after{};
  after[3 * 2] = 40;
  after[3 * 6 + 1] = 80;
  after[3 * 7 + 2] = 255;
  // Two packets: skip 2, one entry; skip 3 (from 3 to 6), two entries.
  const Bytes expect256 = {2, 0, 2, 1, 40, 0, 0, 3, 2, 0, 80, 0, 0, 0, 255};
  EXPECT_EQ(flic::EncodeColours(flic::kColor256, &before, after), expect256);
  const Bytes expect64 = {2, 0, 2, 1, 10, 0, 0, 3, 2, 0, 20, 0, 0, 0, 63};
  EXPECT_EQ(flic::EncodeColours(flic::kColor64, &before, after), expect64);
  const Bytes all = flic::EncodeColours(flic::kColor256, nullptr, after);
  ASSERT_EQ(all.size(), 4u + 768u);
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 4), (Bytes{1, 0, 0, 0})) << "count 0: 256 entries";
}

TEST(FlicEncode, EachFrameTakesTheSmallestChunk) {
  std::vector<flic::Frame> frames(5);
  Bytes noise(320 * 200);
  uint32_t seed = 1;
  for (auto& v : noise) v = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  frames[0].pixels = noise;                // nothing repeats: copy beats byte run
  frames[1].pixels = Bytes(320 * 200, 5);  // flat: a byte run
  frames[2].pixels = frames[1].pixels;     // unchanged: no picture chunk at all
  frames[3].pixels = frames[1].pixels;
  frames[3].pixels[100 * 320 + 100] = 6;   // one pixel: a delta
  frames[4].pixels = Bytes(320 * 200, 0);  // black
  for (auto& f : frames) f.palette = fli_testing::SamplePalette(0);
  const flic::Encoded e = flic::Encode(frames, flic::Options{});
  ASSERT_EQ(e.frames.size(), 6u) << "five frames and the ring frame";
  EXPECT_EQ(e.frames[0].chunk_types, (std::vector<uint16_t>{flic::kColor256, flic::kCopy}));
  EXPECT_EQ(e.frames[1].chunk_types, (std::vector<uint16_t>{flic::kByteRun}));
  EXPECT_EQ(e.frames[2].chunk_types, (std::vector<uint16_t>{}));
  ASSERT_EQ(e.frames[3].chunk_types.size(), 1u);
  EXPECT_TRUE(e.frames[3].chunk_types[0] == flic::kDeltaFli ||
              e.frames[3].chunk_types[0] == flic::kDeltaFlc);
  EXPECT_LT(e.frames[3].size, 40u);
  EXPECT_EQ(e.frames[4].chunk_types, (std::vector<uint16_t>{flic::kBlack}));
  // The ring frame turns black back into the noise: a full copy again.
  EXPECT_EQ(e.frames[5].chunk_types, (std::vector<uint16_t>{flic::kCopy}));
  // The header: size, magic, frames (ring not counted), size, depth, speed.
  EXPECT_EQ(e.bytes[0] | e.bytes[1] << 8 | e.bytes[2] << 16, static_cast<int>(e.bytes.size()));
  EXPECT_EQ(e.bytes[4] | e.bytes[5] << 8, 0xAF12);
  EXPECT_EQ(e.bytes[6], 5);
  EXPECT_EQ(e.bytes[8] | e.bytes[9] << 8, 320);
  EXPECT_EQ(e.bytes[10], 200);
}

TEST(FlicEncode, FfmpegDecodesTheFramesWeGaveIt) {
  if (!fli_testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = FreshDir("ffmpeg");
  const std::vector<flic::Frame> frames = fli_testing::SampleFrames();
  for (const bool flc : {true, false}) {
    flic::Options o;
    o.flc = flc;
    ASSERT_TRUE(flic::WriteFile((dir / "s.flc").string(), flic::Encode(frames, o).bytes));
    const auto decoded = fli_testing::FfmpegFrames(dir / "s.flc", 320, 200);
    ASSERT_EQ(decoded.size(), frames.size() + 1) << (flc ? "FLC" : "FLI");
    for (size_t i = 0; i <= frames.size(); ++i) {
      const flic::Frame& f = frames[i % frames.size()];
      EXPECT_EQ(decoded[i].index, f.pixels) << "frame " << i;
    }
    // Frame 0 has a COLOR_256 chunk: 8 bits kept. Frame 3 a COLOR_64 one that
    // changes every entry: 6 bits, which ffmpeg shows as (v << 2) | (v >> 4).
    for (int e = 0; e < 768; ++e) {
      ASSERT_EQ(decoded[0].rgb[e], frames[0].palette[e]) << "component " << e;
      const int six = frames[3].palette[e] >> 2;
      ASSERT_EQ(decoded[3].rgb[e], (six << 2) | (six >> 4)) << "component " << e;
    }
  }
  fs::remove_all(dir);
}

// flicenc end to end: PNG frames written by Pillow, the animation decoded by
// ffmpeg back into the same colours.
TEST(Flicenc, PngFramesBecomeAnAnimation) {
  if (!fli_testing::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = FreshDir("flicenc");
  const std::string make =
      "cd '" + dir.string() +
      "' && /usr/bin/python3 -c \"from PIL import Image\n"
      "for i in range(3):\n"
      "  im = Image.new('RGB', (64, 40), (10, 20, 30))\n"
      "  for x in range(64):\n"
      "    for y in range(40):\n"
      "      if (x + i * 4) % 16 < 8: im.putpixel((x, y), (200, 4 * y, 100 + i))\n"
      "  im.save('f%d.png' % i)\n"
      "Image.new('RGB', (32, 20)).save('small.png')\n"
      "im = Image.radial_gradient('L').resize((320, 200)).convert('RGB')\n"
      "im.paste(Image.linear_gradient('L').resize((320, 100)).convert('RGB'))\n"
      "im.save('many.png')\n"
      "Image.merge('RGB', (Image.linear_gradient('L').resize((320, 200)),\n"
      "  Image.radial_gradient('L').resize((320, 200)),\n"
      "  Image.linear_gradient('L').rotate(90).resize((320, 200)))).save('rich.png')\n\"";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string enc = std::string(UNCHAINED_BIN_DIR) + "/flicenc";
  ASSERT_EQ(
      std::system((enc + " -o '" + (dir / "a.flc").string() + "' '" + (dir / "f0.png").string() +
                   "' '" + (dir / "f1.png").string() + "' '" + (dir / "f2.png").string() + "'")
                      .c_str()),
      0);
  // ffmpeg's RGB of each frame against Pillow's RGB of each PNG.
  auto rgb_of = [](const fs::path& file, const char* fmt) {
    const std::string command = "ffmpeg -v error -nostdin -i '" + file.string() +
                                "' -f rawvideo -pix_fmt rgb24 " + fmt + " - 2>/dev/null";
    Bytes raw;
    if (FILE* p = popen(command.c_str(), "r")) {
      uint8_t buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        raw.insert(raw.end(), buffer, buffer + n);
      pclose(p);
    }
    return raw;
  };
  const Bytes animation = rgb_of(dir / "a.flc", "");
  ASSERT_EQ(animation.size(), 4u * 64 * 40 * 3) << "three frames and the ring frame";
  for (int i = 0; i < 3; ++i) {
    const Bytes png = rgb_of(dir / (std::string("f") + std::to_string(i) + ".png"), "");
    EXPECT_EQ(Bytes(animation.begin() + i * 64 * 40 * 3, animation.begin() + (i + 1) * 64 * 40 * 3),
              png)
        << "frame " << i << ": at most 256 colours keep them exactly";
  }
  // All 256 greys are kept, to the 6 bits an FLI stores (an FLI is always
  // 320x200); a picture of many more colours comes through the median cut.
  for (const char* name : {"many", "rich"}) {
    SCOPED_TRACE(name);
    const fs::path png = dir / (std::string(name) + ".png");
    ASSERT_EQ(
        std::system(
            (enc + " --fli -o '" + (dir / "b.fli").string() + "' '" + png.string() + "'").c_str()),
        0);
    const Bytes shown = rgb_of(dir / "b.fli", "");
    const Bytes picture = rgb_of(png, "");
    ASSERT_EQ(shown.size(), 2 * picture.size());
    int worst = 0;
    double total = 0;
    for (size_t k = 0; k < picture.size(); ++k) {
      const int off = std::abs(int{shown[k]} - int{picture[k]});
      worst = std::max(worst, off);
      total += off;
    }
    if (std::string(name) == "many") {
      EXPECT_LE(worst, 3) << "6 bits of each grey";
    } else {
      // The 6x6x6 cube this took before was up to 28 and some 13 on average off.
      EXPECT_LE(worst, 24);
      EXPECT_LE(total / picture.size(), 6.0);
    }
  }
  EXPECT_NE(
      std::system((enc + " -o '" + (dir / "c.flc").string() + "' '" + (dir / "f0.png").string() +
                   "' '" + (dir / "small.png").string() + "' 2>/dev/null")
                      .c_str()),
      0)
      << "frames of different sizes are refused";
  fs::remove_all(dir);
}

TEST(Kavelorn, SixtyFourFramesOf320x200WithPaletteChangesThroughout) {
  const fs::path file = fs::path(UNCHAINED_BIN_DIR) / ".." / "data" / "KAVELORN.FLI";
  const Bytes b = support::ReadBytes(file);
  ASSERT_GE(b.size(), 128u);
  EXPECT_EQ(b[4] | b[5] << 8, 0xAF11);
  EXPECT_EQ(b[6] | b[7] << 8, 64);
  EXPECT_EQ(b[8] | b[9] << 8, 320);
  EXPECT_EQ(b[10] | b[11] << 8, 200);
  EXPECT_EQ(b[16] | b[17] << 8, 5) << "1/70 s units: 71 ms a frame, 4.6 s a loop";
  size_t at = 128;
  int frames = 0;
  int colour_frames = 0;
  while (at + 16 <= b.size()) {
    const uint32_t size =
        b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    ASSERT_EQ(b[at + 4] | b[at + 5] << 8, 0xF1FA);
    const size_t first_chunk = at + 16;
    if (first_chunk + 6 <= b.size() && (b[first_chunk + 4] == 11 || b[first_chunk + 4] == 4))
      ++colour_frames;
    at += size;
    ++frames;
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(frames, 65) << "with the ring frame";
  EXPECT_EQ(colour_frames, 65) << "the colours flow in every frame";
}

}  // namespace
