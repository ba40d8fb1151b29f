#include "platform/frontend/video_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <numeric>

#include "platform/frontend/pixel_bytes.h"

extern char** environ;

namespace platform::frontend {
namespace {

// How closely ffmpeg keeps the picture: a low constant rate factor, since VGA
// art has hard edges that blur at the usual settings.
constexpr const char* kQuality = "14";

}  // namespace

VideoPipe::~VideoPipe() { Close(nullptr); }

bool VideoPipe::Open(const std::filesystem::path& path, int width, int height, uint64_t rate_num,
                     uint64_t rate_den, std::string* error) {
  path_ = path.string();
  auto fail = [&](const std::string& why) {
    if (error) *error = path_ + ": " + why;
    return false;
  };
  if (width <= 0 || height <= 0 || rate_num == 0 || rate_den == 0) {
    return fail("no picture to record");
  }
  const uint64_t g = std::gcd(rate_num, rate_den);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = std::to_string(rate_num / g) + "/" + std::to_string(rate_den / g);
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
      "-video_size", size, "-framerate", rate, "-i", "pipe:0",
      // 4:2:0 needs even sizes.
      "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "veryfast", "-crf",
      kQuality, "-pix_fmt", "yuv420p", "-movflags", "+faststart", path_};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    pid_ = -1;
    return fail(std::string("cannot start ffmpeg: ") + std::strerror(spawned));
  }
  fd_ = fds[1];
  rgb_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  return true;
}

// A pipe whose reader has gone raises SIGPIPE, which would end the whole
// program: it is held back here and taken off again, and the write fails.
bool VideoPipe::Write(const uint8_t* data, size_t size) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  bool ok = true;
  while (size > 0) {
    const ssize_t n = write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  if (!ok && errno == EPIPE) {
    const timespec zero{0, 0};
    sigtimedwait(&pipe_only, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

bool VideoPipe::Add(std::span<const uint32_t> rgb, uint64_t count) {
  if (fd_ < 0 || failed_ || rgb.size() * 3 != rgb_.size()) return false;
  PixelBytes<3>(rgb, rgb_.data());
  for (uint64_t i = 0; i < count; ++i) {
    if (!Write(rgb_.data(), rgb_.size())) {
      failed_ = true;
      return false;
    }
    ++frames_;
  }
  return true;
}

bool VideoPipe::Close(std::string* error) {
  if (pid_ < 0) return false;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (failed_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (error) *error = path_ + ": ffmpeg could not make the video";
    return false;
  }
  return true;
}

}  // namespace platform::frontend
