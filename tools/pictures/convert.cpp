#include "tools/pictures/convert.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/pictures/gif_file.h"
#include "tools/pictures/quantize.h"

extern char** environ;

namespace pictures {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Writes width x height raw RGB bytes to standard output, the picture centred on black.
constexpr const char* kScaleScript = R"(
import sys
from PIL import Image
src, w, h, aspect = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
try:
    im = Image.open(src)
except Exception:
    sys.exit(3)
im.load()
if im.mode in ('RGBA', 'LA', 'PA') or 'transparency' in im.info:
    im = im.convert('RGBA')
    back = Image.new('RGBA', im.size, (0, 0, 0, 255))
    back.alpha_composite(im)
    im = back
im = im.convert('RGB')
scale = min(w * aspect / im.width, h / im.height)
sw = max(1, min(w, round(im.width * scale / aspect)))
sh = max(1, min(h, round(im.height * scale)))
im = im.resize((sw, sh), Image.LANCZOS)
out = Image.new('RGB', (w, h))
out.paste(im, ((w - sw) // 2, (h - sh) // 2))
sys.stdout.buffer.write(out.tobytes())
)";

}  // namespace

std::string ToolkitSizeRefusal(int width, int height) {
  // The lines a mode can have: 320 (InitUnchained, SetMode) and 640 (InitSuperVga),
  // which SetModeSize only ever widens, in steps of 8, up to 360 and 720.
  const bool line =
      width % 8 == 0 && ((width >= 320 && width <= 360) || (width >= 640 && width <= 720));
  if (!line) {
    return "no mode of the toolkit has lines of " + std::to_string(width) +
           " pixels (320 to 360 or 640 to 720, in steps of 8)";
  }
  const int rows = 0x10000 / (width / 4);
  if (height < 1 || height > rows) {
    return std::to_string(height) + " rows of " + std::to_string(width) +
           " pixels do not fit the 64 KB of video memory the loader reaches (at most " +
           std::to_string(rows) + ")";
  }
  return {};
}

std::string ReadScaled(const std::string& path, int width, int height, double pixel_aspect,
                       RgbImage& out) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return path + ": no such file";
  if (std::filesystem::is_directory(path, error)) return path + ": is a directory";
  if (FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    return path + ": cannot be read (" + std::strerror(errno) + ")";
  }
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  // Pillow's own complaints are tracebacks; the exit status says what we report.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string w = std::to_string(width), h = std::to_string(height);
  std::string aspect = std::to_string(pixel_aspect);
  std::vector<char*> argv = {const_cast<char*>(kPython),
                             const_cast<char*>("-c"),
                             const_cast<char*>(kScaleScript),
                             const_cast<char*>(path.c_str()),
                             w.data(),
                             h.data(),
                             aspect.data(),
                             nullptr};
  pid_t child = 0;
  int spawned = posix_spawn(&child, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return std::string(kPython) + ": " + std::strerror(spawned);
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    return path + ": not a picture Pillow can read";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return path + ": cannot read this picture";
  out = RgbImage(width, height);
  if (bytes.size() != out.pixels.size() * 3) return path + ": short picture data";
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    out.pixels[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  return {};
}

std::string ConvertPicture(const std::string& in, const std::string& out, int width, int height,
                           const ConvertOptions& options) {
  RgbImage picture;
  std::string error = ReadScaled(in, width, height, options.pixel_aspect, picture);
  if (!error.empty()) return error;
  return WriteGif(out, ReduceColours(picture, options.dither));
}

}  // namespace pictures
