// flicenc: PNG frames into an FLI or FLC animation.
//   flicenc [--fli] [--speed N] [--big-frames] [--big-chunks] -o OUT FRAME.png...
// FLC by default (speed in milliseconds); --fli writes AF11h (speed in 1/70 s).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/flic/encoder.h"
#include "tools/flic/png_frames.h"

int main(int argc, char** argv) {
  flic::Options options;
  std::string out;
  std::vector<std::string> inputs;
  bool speed_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--fli") {
      options.flc = false;
    } else if (a == "--speed" && i + 1 < argc) {
      options.speed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      speed_given = true;
    } else if (a == "--big-frames") {
      options.big_frames = true;
    } else if (a == "--big-chunks") {
      options.big_chunks = true;
    } else if (a == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "flicenc: unknown option %s\n", a.c_str());
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  if (out.empty() || inputs.empty()) {
    std::fprintf(stderr,
                 "usage: flicenc [--fli] [--speed N] [--big-frames] [--big-chunks] -o OUT "
                 "FRAME.png...\n");
    return 2;
  }
  if (!speed_given) options.speed = options.flc ? 70 : 5;
  std::vector<flic::Frame> frames;
  for (const std::string& path : inputs) {
    flic::Frame frame;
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
    } else if (w != options.width || h != options.height) {
      std::fprintf(stderr, "flicenc: %s is %ux%u, the first frame %ux%u\n", path.c_str(), w, h,
                   options.width, options.height);
      return 1;
    }
    frames.push_back(std::move(frame));
  }
  const flic::Encoded encoded = flic::Encode(frames, options);
  if (!flic::WriteFile(out, encoded.bytes)) {
    std::fprintf(stderr, "flicenc: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
