// Running a picture demo end to end, headless, in a directory of its own beside
// copies of its pictures, and reading back its frames through Pillow: the
// helpers of the loaddemo, svgademo, matchdemo and pagedemo tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bios/font.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace gif_demos {

namespace fs = std::filesystem;

inline fs::path DataDir() { return fs::path(UNCHAINED_BIN_DIR) / ".." / "data"; }

inline std::string TourScript(const std::string& demo) {
  return support::ReadFile(fs::path(UNCHAINED_SOURCE_DIR) / "demos" / demo / "tour.script");
}

struct DemoRun {
  int exit_code = -1;
  std::string out, err;
  fs::path dir;  // the run's current directory; captures land here too

  DemoRun() = default;
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;
  // Kept when the test failed, for a look at the frames.
  ~DemoRun() {
    if (!dir.empty() && !::testing::Test::HasFailure()) fs::remove_all(dir);
  }
};

struct RunOptions {
  std::string script = {};
  std::map<std::string, std::string> env = {};  // UNCHAINED_ADAPTER and the like
  // Pictures copied from the data directory: {file in data, name in the run directory}.
  std::vector<std::pair<std::string, std::string>> pictures = {};
  // Anything else to do to the directory before the run (damage a file, ...).
  std::function<void(const fs::path& dir)> prepare = {};
};

// A picture that is not what the demo wants: another data file in its place,
// a file of the given bytes, or (neither) no file at all.
struct PictureCase {
  const char* name;
  const char* copy_as_picture = nullptr;  // a data file put in place of the picture, or none
  bool write = false;                     // or a file of these bytes
  std::string_view contents = {};
  const char* says = nullptr;  // the reason the demo gives after "NAME: ", or no line at all
};

// The line the demo writes for the case once text mode is back, or nothing.
inline std::string ReasonLine(const PictureCase& c, const std::string& picture) {
  return c.says ? picture + ": " + c.says + "\n" : "";
}

// Puts the case's file, if any, in place of `picture` for the run.
inline void UsePicture(RunOptions& options, const PictureCase& c, const std::string& picture) {
  if (c.copy_as_picture) options.pictures = {{c.copy_as_picture, picture}};
  if (c.write) {
    const std::string bytes(c.contents);
    options.prepare = [bytes, picture](const fs::path& dir) {
      std::ofstream(dir / picture, std::ios::binary) << bytes;
    };
  }
}

inline void RunDemo(DemoRun& run, const std::string& demo, const std::string& name,
                    const RunOptions& options) {
  run.dir = fs::temp_directory_path() /
            ("unchained-" + demo + "-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(run.dir);
  fs::create_directories(run.dir);
  for (const auto& [from, to] : options.pictures) {
    fs::copy_file(DataDir() / from, run.dir / to, fs::copy_options::overwrite_existing);
  }
  if (options.prepare) options.prepare(run.dir);
  std::ofstream(run.dir / "run.script") << options.script;
  std::map<std::string, std::string> env = options.env;
  env.emplace("UNCHAINED_SCRIPT", "run.script");
  env.emplace("UNCHAINED_CAPTURE_DIR", ".");
  support::ProcessResult result = support::RunProgramProcess(demo, run.dir, env);
  run.exit_code = result.exit_code;
  run.out = std::move(result.out);
  run.err = std::move(result.err);
}

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
  return os << text;
}

// A 6-bit DAC value as the screen shows it in 8 bits.
constexpr uint8_t Shown(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  bool empty() const { return width == 0; }
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Binary PPM as gif_oracle.py writes it.
inline Picture ReadPpm(const fs::path& path) {
  Picture p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> p.width >> p.height >> max) || magic != "P6" || max != 255) return {};
  in.get();
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (!in) return {};
  return p;
}

inline bool Oracle(const std::string& command, const fs::path& source, const fs::path& out) {
  const std::string line = "/usr/bin/python3 '" + std::string(UNCHAINED_SOURCE_DIR) +
                           "/tests/demos/gif_demos/gif_oracle.py' " + command + " '" +
                           source.string() + "' '" + out.string() + "'";
  return std::system(line.c_str()) == 0;
}

// A captured frame, read by Pillow.
inline Picture Frame(const DemoRun& run, const std::string& png) {
  const fs::path out = run.dir / (png + ".ppm");
  if (!Oracle("frame", run.dir / png, out)) return {};
  return ReadPpm(out);
}

// A picture of the data directory as the DAC shows it, decoded by Pillow.
inline Picture GifAsShown(const DemoRun& run, const std::string& gif) {
  const fs::path out = run.dir / (gif + ".dac.ppm");
  if (!Oracle("dac", DataDir() / gif, out)) return {};
  return ReadPpm(out);
}

// The picture's colours as shown, by index.
inline std::vector<Rgb> GifPalette(const DemoRun& run, const std::string& gif) {
  const fs::path out = run.dir / (gif + ".pal");
  if (!Oracle("palette", DataDir() / gif, out)) return {};
  const std::string bytes = support::ReadFile(out);
  std::vector<Rgb> pal;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    pal.push_back({Shown(static_cast<uint8_t>(bytes[i])), Shown(static_cast<uint8_t>(bytes[i + 1])),
                   Shown(static_cast<uint8_t>(bytes[i + 2]))});
  }
  return pal;
}

// matchdemo's two half-size copies of the picture's top, as shown (320x51).
inline Picture HalvesAsShown(const DemoRun& run, const std::string& gif) {
  const fs::path out = run.dir / (gif + ".halves.ppm");
  if (!Oracle("halves", DataDir() / gif, out)) return {};
  return ReadPpm(out);
}

// The index of the picture's palette entry nearest to white, or -1.
inline int NearestToWhite(const DemoRun& run, const std::string& gif) {
  const fs::path out = run.dir / (gif + ".white.txt");
  if (!Oracle("white", DataDir() / gif, out)) return -1;
  return std::stoi("0" + support::ReadFile(out));
}

// Pixels of a region of the frame that differ from `expected` (x, y in the frame):
// the count, and the first few described.
struct Mismatch {
  int count = 0;
  std::string first;
};

inline Mismatch Compare(const Picture& frame, int x0, int y0, int width, int height,
                        const std::function<Rgb(int x, int y)>& expected) {
  Mismatch m;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      const Rgb want = expected(x, y), got = frame.at(x, y);
      if (want == got) continue;
      if (++m.count <= 3) {
        std::ostringstream s;
        s << " (" << x << "," << y << "): " << got << " not " << want;
        m.first += s.str();
      }
    }
  }
  return m;
}

// A frame part-way through a fade against the picture it fades from or to,
// pixel by pixel: how many have some component above or below the picture's,
// how many are still the picture's and how many have reached `end` already.
struct FadeCounts {
  bool same_size = false;
  int brighter = 0, darker = 0, unchanged = 0, at_end = 0;
};

inline FadeCounts CompareFade(const Picture& picture, const Picture& frame, Rgb end = {}) {
  FadeCounts c;
  c.same_size = picture.width == frame.width && picture.height == frame.height;
  if (!c.same_size) return c;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb a = picture.at(x, y), b = frame.at(x, y);
      c.brighter += b.r > a.r || b.g > a.g || b.b > a.b;
      c.darker += b.r < a.r || b.g < a.g || b.b < a.b;
      c.unchanged += a == b;
      c.at_end += b == end;
    }
  }
  return c;
}

// Whether the 8x8 ROM font sets the pixel at column `dx` (0-7), row `dy` of
// the glyph of `code`.
inline bool GlyphBit(uint8_t code, int dx, int dy) {
  const auto& font = platform::bios::RomFonts().font8x8;
  return (font[static_cast<size_t>(code) * 8 + dy] >> (7 - dx)) & 1;
}

// The colour a text of `bytes` drawn at (x0, y0) gives the pixel (x, y) inside
// its band: `fore` on set glyph bits, `back` elsewhere.
inline Rgb TextPixel(std::string_view bytes, int x0, int y0, int x, int y, Rgb fore, Rgb back) {
  const int cell = (x - x0) / 8;
  return GlyphBit(static_cast<uint8_t>(bytes[cell]), (x - x0) % 8, y - y0) ? fore : back;
}

}  // namespace gif_demos
