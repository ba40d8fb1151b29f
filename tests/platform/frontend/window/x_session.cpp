#include "x_session.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

uint32_t BigEndian32(const std::string& data, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3]));
}

// The 8-bit value of the channel under `mask`.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / max;
}

}  // namespace

XSession::XSession(int width, int height) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    why_ = "Xvfb is not installed (scripts/setup installs it)";
    return;
  }
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    why_ = "no pipe";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = fork();
  if (server_ == 0) {
    close(pipe_fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(pipe_fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
          "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  // Xvfb writes the display number it chose once it accepts clients.
  std::string number;
  pollfd p{pipe_fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + milliseconds(15000);
  while (Clock::now() < deadline) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = read(pipe_fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(pipe_fds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
}

XSession::~XSession() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

int XSession::Run(const std::string& command, std::string* out) const {
  const std::string full = "DISPLAY=" + display_ + " " + command;
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Process::Process(const std::string& program, const std::filesystem::path& dir,
                 const std::map<std::string, std::string>& env)
    : dir_(dir) {
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    if (!env.count(name)) variables.push_back(v);
  }
  for (const auto& [name, value] : env) variables.push_back(name + "=" + value);
  const std::string path = std::string(UNCHAINED_BIN_DIR) + "/" + program;
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    execle(path.c_str(), program.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
}

Process::~Process() {
  if (pid_ > 0 && !exit_code_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string Process::out() const { return ReadWhole(dir_ / "out.txt"); }
std::string Process::err() const { return ReadWhole(dir_ / "err.txt"); }

bool Process::WaitForOutput(const std::string& text, milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (out().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

std::optional<int> Process::WaitForExit(milliseconds timeout) {
  if (exit_code_) return exit_code_;
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return exit_code_;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return std::nullopt;
}

std::optional<std::string> FindWindow(const XSession& x, const std::string& name,
                                      milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    std::string out;
    if (x.Run("xdotool search --onlyvisible --name '^" + name + "' 2>/dev/null", &out) == 0 &&
        !out.empty()) {
      return out.substr(0, out.find('\n'));
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  return std::nullopt;
}

std::optional<Picture> Screenshot(const XSession& x, const std::string& window, std::string* why) {
  std::string data;
  if (x.Run("xwd -silent -id " + window, &data) != 0 || data.size() < 100) {
    *why = "xwd failed";
    return std::nullopt;
  }
  // XWD: 25 big-endian 32-bit header fields, the window name, the colour map, the pixels.
  const uint32_t header_size = BigEndian32(data, 0);
  const uint32_t format = BigEndian32(data, 8);
  const int width = static_cast<int>(BigEndian32(data, 16));
  const int height = static_cast<int>(BigEndian32(data, 20));
  const uint32_t byte_order = BigEndian32(data, 28);
  const uint32_t bits_per_pixel = BigEndian32(data, 44);
  const uint32_t bytes_per_line = BigEndian32(data, 48);
  const uint32_t masks[3] = {BigEndian32(data, 56), BigEndian32(data, 60), BigEndian32(data, 64)};
  const uint32_t colours = BigEndian32(data, 76);
  if (format != 2 || bits_per_pixel != 32) {
    *why = "xwd picture is not 32-bit ZPixmap";
    return std::nullopt;
  }
  const size_t start = header_size + colours * 12;
  if (data.size() < start + static_cast<size_t>(bytes_per_line) * height) {
    *why = "xwd picture is short";
    return std::nullopt;
  }
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x0 = 0; x0 < width; ++x0) {
      const size_t at = start + static_cast<size_t>(y) * bytes_per_line + x0 * 4u;
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<uint8_t>(data[at + i]);
        v |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
      }
      p.pixels[static_cast<size_t>(y) * width + x0] =
          Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
    }
  }
  return p;
}

bool SendCloseRequest(const XSession& x, const std::string& window, std::string* why) {
  // Xlib through dlopen: the test links nothing of X itself.
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  if (!lib) {
    *why = "no libX11";
    return false;
  }
  auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
  auto intern = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
  auto send =
      reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(lib, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XFlush"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
  bool sent = false;
  if (open_display && intern && send && flush && close_display) {
    if (Display* d = open_display(x.display().c_str())) {
      XEvent event;
      std::memset(&event, 0, sizeof event);
      event.xclient.type = ClientMessage;
      event.xclient.window = std::stoul(window);
      event.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      sent = send(d, event.xclient.window, False, NoEventMask, &event) != 0;
      flush(d);
      close_display(d);
    }
  }
  dlclose(lib);
  if (!sent) *why = "could not send WM_DELETE_WINDOW";
  return sent;
}

std::optional<Picture> ReadPng(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Picture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    p.pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
  return p;
}

}  // namespace platform::testing
