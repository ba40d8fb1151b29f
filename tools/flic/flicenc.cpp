// flicenc: PNG frames into an FLI or FLC animation.
//   flicenc [--fli] [--speed N] [--palette MODE] [--dither] [--big-frames] [--big-chunks]
//           -o OUT FRAME.png...
// FLC by default (speed in milliseconds); --fli writes AF11h (speed in 1/70 s).
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/flic/encoder.h"
#include "tools/flic/frame_colours.h"
#include "tools/flic/png_frames.h"

namespace {

constexpr const char* kUsage =
    "usage: flicenc [--fli] [--speed N] [--palette MODE] [--dither] [--big-frames]\n"
    "               [--big-chunks] -o OUT FRAME.png...\n"
    "  writes the PNG frames (all of one size) as an FLC animation, or with --fli as an\n"
    "  FLI animation, which must be 320x200\n"
    "  --speed N     time between frames: FLC in milliseconds (0-65535, default 70),\n"
    "                FLI in 1/70 s (0-655, default 5)\n"
    "  --palette MODE\n"
    "                how frames of more than 256 colours get theirs, by median cut:\n"
    "                single: one palette from the colours of them all;\n"
    "                scenes (the default): a palette per run of alike frames where\n"
    "                that lowers the error measurably, else single;\n"
    "                per-frame: a new palette wherever a frame's own would lower its\n"
    "                error measurably. Palette PNGs and frames of at most 256\n"
    "                colours keep their colours exactly\n"
    "  --dither      Floyd-Steinberg error diffusion onto the reduced palettes\n"
    "  --big-frames  pad every frame to at least 64 KB (tests of a player's stream mode)\n"
    "  --big-chunks  pad every picture chunk but the copy to at least 64 KB\n";

// The player keeps the delay in 16-bit milliseconds: an FLI's 1/70 s become
// N * 100 / 7, so larger values would wrap.
constexpr uint32_t kMaxFlcSpeed = 65535;
constexpr uint32_t kMaxFliSpeed = 655;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "flicenc: %s\n%s", message.c_str(), kUsage);
  return 2;
}

bool ParseNumber(std::string_view text, uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParsePaletteMode(std::string_view text, flic::PaletteMode& mode) {
  if (text == "single") {
    mode = flic::PaletteMode::kSingle;
  } else if (text == "scenes") {
    mode = flic::PaletteMode::kScenes;
  } else if (text == "per-frame") {
    mode = flic::PaletteMode::kPerFrame;
  } else {
    return false;
  }
  return true;
}

// Why the toolkit's player cannot show frames of this size, or empty when it can.
std::string SizeRefusal(const flic::Options& options) {
  const unsigned w = options.width, h = options.height;
  if (!options.flc && (w != 320 || h != 200)) {
    return "an FLI animation must be 320x200, the frames are " + std::to_string(w) + "x" +
           std::to_string(h) + " (leave out --fli for an FLC)";
  }
  // The widest lines: 360 pixels on up to 560 lines, 720 pixels on up to 400.
  if (!((w <= 360 && h <= 560) || (w <= 720 && h <= 400))) {
    return "no mode of the toolkit shows " + std::to_string(w) + "x" + std::to_string(h) +
           " frames (at most 360x560 or 720x400)";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  flic::Options options;
  flic::ColourOptions colours;
  std::string out;
  std::vector<std::string> inputs;
  bool speed_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--fli") {
      options.flc = false;
    } else if (a == "--speed") {
      if (i + 1 >= argc) return UsageError("--speed needs a number");
      if (!ParseNumber(argv[++i], options.speed)) {
        return UsageError("--speed takes a whole number, not " + std::string(argv[i]));
      }
      speed_given = true;
    } else if (a == "--palette") {
      if (i + 1 >= argc) return UsageError("--palette needs a mode");
      if (!ParsePaletteMode(argv[++i], colours.palette)) {
        return UsageError("--palette takes single, scenes or per-frame, not " +
                          std::string(argv[i]));
      }
    } else if (a == "--dither") {
      colours.dither = true;
    } else if (a == "--big-frames") {
      options.big_frames = true;
    } else if (a == "--big-chunks") {
      options.big_chunks = true;
    } else if (a == "-o") {
      if (i + 1 >= argc) return UsageError("-o needs a file name");
      out = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return UsageError("unknown option " + a);
    } else {
      inputs.push_back(a);
    }
  }
  if (out.empty()) return UsageError("no output file (-o OUT)");
  if (inputs.empty()) return UsageError("no frames");
  const uint32_t max_speed = options.flc ? kMaxFlcSpeed : kMaxFliSpeed;
  if (speed_given && options.speed > max_speed) {
    return UsageError("--speed " + std::to_string(options.speed) + " is out of range (0-" +
                      std::to_string(max_speed) + (options.flc ? " ms)" : " in 1/70 s)"));
  }
  if (!speed_given) options.speed = options.flc ? 70 : 5;
  std::vector<flic::SourceFrame> frames;
  for (const std::string& path : inputs) {
    flic::SourceFrame frame;
    uint16_t w = 0;
    uint16_t h = 0;
    std::string error;
    if (!flic::ReadPngFrame(path, frame, w, h, error)) {
      std::fprintf(stderr, "flicenc: %s\n", error.c_str());
      return 1;
    }
    if (frames.empty()) {
      options.width = w;
      options.height = h;
      if (const std::string refusal = SizeRefusal(options); !refusal.empty()) {
        std::fprintf(stderr, "flicenc: %s\n", refusal.c_str());
        return 2;
      }
    } else if (w != options.width || h != options.height) {
      std::fprintf(stderr, "flicenc: %s is %ux%u, the first frame %ux%u\n", path.c_str(), w, h,
                   options.width, options.height);
      return 1;
    }
    frames.push_back(std::move(frame));
  }
  colours.six_bit = !options.flc;
  const flic::Encoded encoded = flic::Encode(flic::ColourFrames(frames, colours).frames, options);
  if (!flic::WriteFile(out, encoded.bytes)) {
    std::fprintf(stderr, "flicenc: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
