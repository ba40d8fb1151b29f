// An X server of its own for the window tests (Xvfb), the programs run in it,
// input through xdotool and pictures through xwd.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XSession {
 public:
  // Starts Xvfb with one screen of the given size; check ok() (and why()).
  XSession(int width, int height);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

  // Runs a shell command with DISPLAY set; its exit code, and its standard output in `out`.
  int Run(const std::string& command, std::string* out = nullptr) const;

 private:
  pid_t server_ = -1;
  std::string display_;
  std::string why_;
};

// A program started in the background, its standard output and error in files.
class Process {
 public:
  Process(const std::string& program, const std::filesystem::path& dir,
          const std::map<std::string, std::string>& env);
  ~Process();  // kills it if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  std::string out() const;
  std::string err() const;
  // Waits until the standard output contains `text`.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;
  // The exit code once it has ended, or nullopt at the timeout (or after a signal: -1).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::filesystem::path dir_;
  std::optional<int> exit_code_;
};

// The first window whose name starts with `name`, waiting for it to appear.
std::optional<std::string> FindWindow(const XSession& x, const std::string& name,
                                      std::chrono::milliseconds timeout);

// The window's picture through xwd; nullopt with `why` on failure.
std::optional<Picture> Screenshot(const XSession& x, const std::string& window, std::string* why);

// What a window manager does for the close button: WM_DELETE_WINDOW to the window.
bool SendCloseRequest(const XSession& x, const std::string& window, std::string* why);

// A PNG file as RGB pixels.
std::optional<Picture> ReadPng(const std::filesystem::path& path);

}  // namespace platform::testing
