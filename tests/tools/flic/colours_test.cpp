// flicenc's colours as the toolkit's player shows them on the emulated PC:
// true-colour frames of many colours against the fixed 6x6x6 cube it used to
// put them on, scenes that get a palette each, and palette PNGs kept as they
// are. ffmpeg's FLIC decoder says what the files hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/frontend/png.h"
#include "platform/vga/scanout.h"
#include "tests/support/files.h"
#include "tests/toolkit/fli/ffmpeg_oracle.h"
#include "tests/toolkit/fli/fli_pc.h"
#include "tools/flic/frame_colours.h"

namespace fli_testing {
namespace {

using pictures::Rgb;
using pictures::RgbImage;
using Screen = std::vector<uint32_t>;  // kWidth x kHeight colours 0xRRGGBB

constexpr int kWidth = 320;
constexpr int kHeight = 200;

uint32_t Packed(const Rgb& c) { return (c.r << 16) | (c.g << 8) | c.b; }

// 330 colours on an 11 x 6 x 5 lattice, every step wider than the DAC's 6 bits
// round away. Tiles of 16 x 10 pixels hold all of them in each frame and move
// along by seven tiles a frame.
std::vector<RgbImage> LatticeAnimation() {
  std::vector<RgbImage> frames;
  for (int f = 0; f < 6; ++f) {
    RgbImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int k = ((y / 10) * 20 + x / 16 + 7 * f) % 330;
        image.At(x, y) = Rgb{static_cast<uint8_t>(12 + 23 * (k % 11)),
                             static_cast<uint8_t>(20 + 43 * (k / 11 % 6)),
                             static_cast<uint8_t>(24 + 52 * (k / 66))};
      }
    }
    frames.push_back(std::move(image));
  }
  return frames;
}

// Two scenes of smooth gradients, thousands of colours each: a warm sky whose
// sun sinks, then a cold sea whose waves roll by.
std::vector<RgbImage> TwoScenes() {
  std::vector<RgbImage> frames;
  for (int f = 0; f < 6; ++f) {
    RgbImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        double r, g, b;
        if (f < 3) {
          const double dx = x - 160.0, dy = y - 60.0 - 6.0 * f;
          const double sun = std::exp(-(dx * dx + dy * dy) / 3000.0);
          r = 120 + 130 * sun + 0.02 * x;
          g = 40 + 0.5 * y + 120 * sun;
          b = 90 - 0.3 * y + 40 * sun;
        } else {
          const double wave = std::sin((x + 9.0 * f) / 19.0) * std::cos(y / 13.0);
          r = 10 + 0.1 * y + 20 * wave;
          g = 60 + 0.4 * y + 50 * wave;
          b = 140 + 0.5 * y + 40 * wave;
        }
        auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); };
        image.At(x, y) = Rgb{byte(r), byte(g), byte(b)};
      }
    }
    frames.push_back(std::move(image));
  }
  return frames;
}

// What flicenc put frames of many colours on before: the nearest of the
// levels 0, 51, ..., 255 a component, entry 36 r + 6 g + b.
flic::Frame CubeFrame(const RgbImage& image) {
  flic::Frame frame;
  for (int i = 0; i < 216; ++i) {
    frame.palette[3 * i] = static_cast<uint8_t>(51 * (i / 36));
    frame.palette[3 * i + 1] = static_cast<uint8_t>(51 * (i / 6 % 6));
    frame.palette[3 * i + 2] = static_cast<uint8_t>(51 * (i % 6));
  }
  auto level = [](uint8_t v) { return (v + 25) / 51; };
  for (const Rgb& p : image.pixels) {
    frame.pixels.push_back(static_cast<uint8_t>(36 * level(p.r) + 6 * level(p.g) + level(p.b)));
  }
  return frame;
}

struct Measure {
  size_t colours = 0;       // distinct colours on screen over the whole animation
  double mean_error = 0.0;  // RGB distance (0-255 a component) from the source, a pixel
};

Measure Compare(const std::vector<RgbImage>& sources, const std::vector<Screen>& shown) {
  std::set<uint32_t> colours;
  double total = 0.0;
  size_t pixels = 0;
  for (size_t f = 0; f < shown.size() && f < sources.size(); ++f) {
    for (size_t i = 0; i < shown[f].size(); ++i) {
      const uint32_t c = shown[f][i];
      colours.insert(c);
      const Rgb& s = sources[f].pixels[i];
      const double dr = s.r - int(c >> 16), dg = s.g - int(c >> 8 & 0xFF), db = s.b - int(c & 0xFF);
      total += std::sqrt(dr * dr + dg * dg + db * db);
      ++pixels;
    }
  }
  return {colours.size(), pixels ? total / pixels : 0.0};
}

class FlicencColours : public FliPc {
 protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  }

  // The frames as PNG files F0.PNG, F1.PNG, ... in dir_, and their names.
  std::string WriteFrames(const std::vector<RgbImage>& frames) {
    std::string names;
    for (size_t f = 0; f < frames.size(); ++f) {
      platform::vga::Frame png{kWidth, kHeight, {}};
      for (const Rgb& p : frames[f].pixels) png.pixels.push_back(Packed(p));
      const std::string name = "F" + std::to_string(f) + ".PNG";
      EXPECT_TRUE(platform::WritePng((dir_ / name).string(), png, nullptr));
      names += " " + name;
    }
    return names;
  }

  int Flicenc(const std::string& args) {
    const std::string command =
        "cd '" + dir_.string() + "' && '" UNCHAINED_BIN_DIR "/flicenc' " + args + " 2>flicenc.err";
    return std::system(command.c_str());
  }

  // Plays `name` through its frames and the ring frame; the screen after each,
  // as the adapter shows it.
  std::vector<Screen> Play(const std::string& name) {
    std::vector<Screen> screens;
    FliFile f;
    FliOpen(f, name, 65535);
    EXPECT_EQ(f.Flags, 0) << name;
    if (f.Flags != 0) return screens;
    ClearDac();
    platform::vga::Frame shown;
    for (int k = 0; k <= f.Frames; ++k) {
      FliPlayFrame(f, nullptr);
      EXPECT_EQ(f.Flags & FliError, 0) << name << " frame " << k;
      platform::vga::RenderFrame(vga(), static_cast<uint64_t>(k), shown);
      Screen screen;
      screen.reserve(size_t{kWidth} * kHeight);
      for (int y = 0; y < kHeight; ++y) {
        const uint32_t* row = &shown.pixels[size_t(y * shown.height / kHeight) * shown.width];
        for (int x = 0; x < kWidth; ++x) screen.push_back(row[x * shown.width / kWidth]);
      }
      screens.push_back(std::move(screen));
    }
    FliClose(f);
    return screens;
  }

  // Each screen is ffmpeg's frame through the DAC's 6 bits.
  static void ExpectShownAsDecoded(const std::vector<DecodedFrame>& decoded,
                                   const std::vector<Screen>& screens) {
    ASSERT_EQ(screens.size(), decoded.size());
    auto shown = [](uint8_t v) { return uint32_t((v >> 2 << 2) | (v >> 6)); };
    for (size_t k = 0; k < decoded.size(); ++k) {
      for (size_t i = 0; i < screens[k].size(); ++i) {
        const uint8_t* rgb = &decoded[k].rgb[3 * size_t{decoded[k].index[i]}];
        ASSERT_EQ(screens[k][i], shown(rgb[0]) << 16 | shown(rgb[1]) << 8 | shown(rgb[2]))
            << "frame " << k << " pixel " << i;
      }
    }
  }

  // ffmpeg's frames of `name` are the plan's indexes and colours (the ring
  // frame the first again), and each is what the player put on the screen.
  void ExpectFfmpegDecodes(const std::string& name, const flic::ColourPlan& plan, bool fli,
                           const std::vector<Screen>& screens) {
    const std::vector<DecodedFrame> decoded = FfmpegFrames(dir_ / name, kWidth, kHeight);
    ASSERT_EQ(decoded.size(), plan.frames.size() + 1) << name;
    ASSERT_EQ(screens.size(), decoded.size()) << name;
    for (size_t k = 0; k < decoded.size(); ++k) {
      const flic::Frame& want = plan.frames[k % plan.frames.size()];
      ASSERT_EQ(decoded[k].index, want.pixels) << name << " frame " << k;
      for (int e = 0; e < 768; ++e) {
        const int six = want.palette[e] >> 2;
        ASSERT_EQ(decoded[k].rgb[e], fli ? (six << 2) | (six >> 4) : want.palette[e])
            << name << " frame " << k << " component " << e;
      }
    }
    ExpectShownAsDecoded(decoded, screens);
  }

  // Each way of colouring `frames`, played and measured: the cube first.
  struct Way {
    const char* what;
    const char* args;  // flicenc's options; null: the cube
    flic::PaletteMode palette;
    bool dither;
  };
  std::vector<Measure> MeasureWays(const std::vector<RgbImage>& frames, const std::string& name,
                                   bool fli, const std::vector<Way>& ways,
                                   std::vector<int>* palettes = nullptr) {
    const std::string pngs = WriteFrames(frames);
    std::vector<flic::SourceFrame> sources(frames.size());
    for (size_t f = 0; f < frames.size(); ++f) sources[f].rgb = frames[f];
    const std::string file = fli ? "A.FLI" : "A.FLC";
    std::vector<Measure> measures;
    for (const Way& way : ways) {
      SCOPED_TRACE(way.what);
      flic::ColourPlan plan;
      if (way.args) {
        flic::ColourOptions o{way.palette, way.dither, fli};
        plan = flic::ColourFrames(sources, o);
        EXPECT_EQ(Flicenc(std::string(fli ? "--fli " : "") + way.args + " -o " + file + pngs), 0)
            << support::ReadFile(dir_ / "flicenc.err");
      } else {
        for (const RgbImage& image : frames) plan.frames.push_back(CubeFrame(image));
        flic::Options o;
        o.flc = !fli;
        WriteFile(file, flic::Encode(plan.frames, o).bytes);
      }
      const std::vector<Screen> screens = Play(file);
      ExpectFfmpegDecodes(file, plan, fli, screens);
      const Measure m = Compare(frames, screens);
      std::printf("%s, %s %s: %zu colours on screen, mean error %.2f a pixel\n", name.c_str(),
                  fli ? "FLI" : "FLC", way.what, m.colours, m.mean_error);
      RecordProperty(
          name + (fli ? " FLI " : " FLC ") + way.what,
          std::to_string(m.colours) + " colours, mean error " + std::to_string(m.mean_error));
      measures.push_back(m);
      if (palettes) palettes->push_back(plan.reduced_palettes);
    }
    return measures;
  }
};

TEST_F(FlicencColours, A330ColourAnimationShowsItsColours) {
  const std::vector<RgbImage> frames = LatticeAnimation();
  std::set<uint32_t> source_colours;
  for (const RgbImage& image : frames)
    for (const Rgb& p : image.pixels) source_colours.insert(Packed(p));
  ASSERT_EQ(source_colours.size(), 330u);
  const std::vector<Way> ways = {{"6x6x6 cube (before)", nullptr, {}, false},
                                 {"default", "", flic::PaletteMode::kScenes, false},
                                 {"--dither", "--dither", flic::PaletteMode::kScenes, true}};
  for (const bool fli : {false, true}) {
    SCOPED_TRACE(fli ? "FLI" : "FLC");
    const std::vector<Measure> m = MeasureWays(frames, "330 colours", fli, ways);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_LE(m[0].colours, 216u);
    for (size_t i = 1; i < m.size(); ++i) {
      EXPECT_GE(m[i].colours, 250u) << ways[i].what;
      EXPECT_LT(m[i].mean_error * 2, m[0].mean_error) << ways[i].what;
    }
  }
}

TEST_F(FlicencColours, ScenesGetAPaletteEachWhereThatLowersTheError) {
  const std::vector<RgbImage> frames = TwoScenes();
  const std::vector<Way> ways = {
      {"6x6x6 cube (before)", nullptr, {}, false},
      {"--palette single", "--palette single", flic::PaletteMode::kSingle, false},
      {"default (scenes)", "", flic::PaletteMode::kScenes, false},
      {"--palette per-frame", "--palette per-frame", flic::PaletteMode::kPerFrame, false},
      {"--dither", "--dither", flic::PaletteMode::kScenes, true}};
  std::vector<int> palettes;
  const std::vector<Measure> m = MeasureWays(frames, "two scenes", false, ways, &palettes);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(palettes[1], 1);
  EXPECT_EQ(palettes[2], 2) << "a palette for each scene";
  EXPECT_GE(palettes[3], 2);
  EXPECT_LE(palettes[3], 6);
  EXPECT_LT(m[2].mean_error * 1.1, m[1].mean_error) << "the scenes measurably better";
  EXPECT_LE(m[3].mean_error, m[1].mean_error);
  EXPECT_LT(m[1].mean_error * 2, m[0].mean_error) << "one palette already beats the cube";
  for (size_t i = 1; i < m.size(); ++i) EXPECT_GT(m[i].colours, m[0].colours) << ways[i].what;
}

// Alike frames of one scene share a palette: the default changes none.
TEST_F(FlicencColours, OneSceneKeepsOnePalette) {
  std::vector<RgbImage> frames = TwoScenes();
  frames.resize(3);
  std::vector<flic::SourceFrame> sources(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) sources[f].rgb = frames[f];
  EXPECT_EQ(flic::ColourFrames(sources, {}).reduced_palettes, 1);
}

// Palette PNGs keep the file's indexes and entries (duplicates and all, also
// at 4 bits a pixel), RGB frames of at most 256 colours their colours, though
// together they have more, and a frame of many colours between them is reduced.
TEST_F(FlicencColours, PalettePngsAndFewColourFramesAreKeptExactly) {
  const std::string make =
      "cd '" + dir_.string() +
      "' && /usr/bin/python3 -c \"from PIL import Image\n"
      "pal = []\n"
      "for i in range(256): pal += [(i * 3) % 256, 255 - i, (i * i) % 256]\n"
      "pal[600:768] = pal[0:168]\n"
      "im = Image.new('P', (320, 200))\n"
      "im.putpalette(pal)\n"
      "im.putdata([(x * 7 + y * 3) % 256 for y in range(200) for x in range(320)])\n"
      "im.save('P8.PNG')\n"
      "im = Image.new('P', (320, 200))\n"
      "im.putpalette([v for i in range(16) for v in (i * 16, 100, 255 - i * 16)])\n"
      "im.putdata([(x // 20 + y // 25) % 16 for y in range(200) for x in range(320)])\n"
      "im.save('P4.PNG', bits=4)\n"
      "for n, (a, b) in enumerate([(0, 200), (200, 400)]):\n"
      "  im = Image.new('RGB', (320, 200))\n"
      "  im.putdata([(k, 255 - k // 2, 50) if k < 256 else (40, k - 150, 200)"
      " for y in range(200) for x in range(320) for k in [a + (x + y) % (b - a)]])\n"
      "  im.save('R%d.PNG' % n)\n"
      "im = Image.new('RGB', (320, 200))\n"
      "im.putdata([(x * 255 // 319, y * 255 // 199, (x + y) % 256) for y in range(200)"
      " for x in range(320)])\n"
      "im.save('MANY.PNG')\n"
      "for name in ('P8', 'P4', 'R0', 'R1', 'MANY'):\n"
      "  im = Image.open(name + '.PNG')\n"
      "  open(name + '.RAW', 'wb').write(im.tobytes())\n"
      "  if im.mode == 'P': open(name + '.PAL', 'wb').write(bytes(im.getpalette()))\n\"";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const char* order[] = {"P8", "R0", "R1", "MANY", "P4"};
  ASSERT_EQ(Flicenc("-o K.FLC P8.PNG R0.PNG R1.PNG MANY.PNG P4.PNG"), 0)
      << support::ReadFile(dir_ / "flicenc.err");
  const std::vector<DecodedFrame> decoded = FfmpegFrames(dir_ / "K.FLC", kWidth, kHeight);
  ASSERT_EQ(decoded.size(), 6u);
  const std::vector<Screen> screens = Play("K.FLC");
  ASSERT_EQ(screens.size(), 6u);
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(order[k]);
    const Bytes raw = support::ReadBytes(dir_ / (std::string(order[k]) + ".RAW"));
    if (order[k][0] == 'P') {
      const Bytes pal = support::ReadBytes(dir_ / (std::string(order[k]) + ".PAL"));
      EXPECT_EQ(decoded[k].index, raw) << "the file's indexes";
      ASSERT_LE(pal.size(), 768u);
      EXPECT_EQ(Bytes(decoded[k].rgb.begin(), decoded[k].rgb.begin() + pal.size()), pal);
      continue;
    }
    ASSERT_EQ(raw.size(), 3u * kWidth * kHeight);
    size_t off = 0;
    for (size_t i = 0; i < decoded[k].index.size(); ++i) {
      const uint8_t* rgb = &decoded[k].rgb[3 * size_t{decoded[k].index[i]}];
      for (int c = 0; c < 3; ++c) off += rgb[c] != raw[3 * i + c];
    }
    if (order[k][0] == 'R') {
      EXPECT_EQ(off, 0u) << "every colour kept";
    } else {
      EXPECT_GT(off, 0u) << "reduced";
    }
  }
  // The player shows each frame as ffmpeg decodes it, through every palette change.
  ExpectShownAsDecoded(decoded, screens);
}

}  // namespace
}  // namespace fli_testing
