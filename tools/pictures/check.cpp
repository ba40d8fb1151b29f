#include "tools/pictures/check.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/pc.h"
#include "platform/program.h"
#include "toolkit/colorio.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"
#include "tools/pictures/convert.h"

namespace pictures {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kTableLine = 320;
constexpr uint16_t kSuperVgaLine = 640;
constexpr uint16_t kWidestUnchainedLine = 360;

// The program run on the PC: its input and what it found. Globals, as the
// program's main block is a plain function.
platform::runtime::ShortString dos_name;
GifLoadReport report;
bool no_super_vga = false;

// A picture of a width no line of the 320-pixel modes has is tried again in
// the mode of its own width, so that its data is checked too.
void CheckMain() {
  RgbPalette palette;
  InitUnchained();
  LoadGif(dos_name, 0, palette);
  report = GifReport;
  const uint16_t width = report.Width;
  if (report.Problem != GifProblem::Width || width == kTableLine ||
      !ToolkitSizeRefusal(width, std::max<int>(report.Height, 1)).empty()) {
    return;
  }
  if (width > kWidestUnchainedLine && !InitSuperVga(0)) {
    no_super_vga = true;
    return;
  }
  if (width != kSuperVgaLine) {
    const uint16_t tallest = width > kWidestUnchainedLine ? 400 : 560;
    SetModeSize(width, std::clamp<uint16_t>(report.Height, 10, tallest));
  }
  LoadGif(dos_name, 0, palette);
  report = GifReport;
}

// Whether DOS takes the name as it is: 8.3, no spaces or reserved characters.
bool DosName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) {
                       const auto u = static_cast<unsigned char>(c);
                       return u > ' ' && u < 0x7F &&
                              std::string_view("\"*+,/:;<=>?[\\]|").find(c) ==
                                  std::string_view::npos;
                     }) &&
         std::count(name.begin(), name.end(), '.') <= 1;
}

std::string Modes(uint16_t width) {
  if (width == kTableLine) return "SetMode's modes and InitUnchained";
  if (width == kSuperVgaLine) return "the SuperVGA mode (InitSuperVga)";
  const std::string size = "SetModeSize(" + std::to_string(width) + ", ...)";
  return size + (width > kWidestUnchainedLine ? " after InitSuperVga" : " after InitUnchained");
}

// Runs the load on a headless PC whose current directory is `dir`.
void RunCheck(const fs::path& dir, const std::string& name) {
  platform::PcConfig config;
  config.mouse = false;
  config.runtime.mirror_stdout = false;
  config.current_directory = dir;
  platform::Pc pc(config);
  dos_name = name;
  platform::RunOnPc(pc, {"picturetool", {InitColorIo, InitModes}, CheckMain});
}

}  // namespace

CheckResult CheckPicture(const std::string& path) {
  std::error_code error;
  const std::string head = path + ": ";
  if (!fs::exists(path, error)) return {false, head + "no such file"};
  if (fs::is_directory(path, error)) return {false, head + "is a directory"};
  if (FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    return {false, head + "cannot be read (" + std::strerror(errno) + ")"};
  }

  // DOS sees only 8.3 names: any other is looked at as a copy under one.
  const fs::path file = fs::absolute(path, error);
  fs::path copy_dir;
  if (DosName(file.filename().string())) {
    RunCheck(file.parent_path(), file.filename().string());
  } else {
    copy_dir = fs::temp_directory_path() / ("picturetool-check-" + std::to_string(getpid()));
    fs::create_directories(copy_dir, error);
    fs::copy_file(file, copy_dir / "CHECK.GIF", fs::copy_options::overwrite_existing, error);
    if (error) return {false, head + "cannot be read (" + error.message() + ")"};
    RunCheck(copy_dir, "CHECK.GIF");
    fs::remove_all(copy_dir, error);
  }

  if (no_super_vga) return {false, head + "needs a SuperVGA, which the PC lacks"};
  if (report.Problem == GifProblem::Width) {
    const std::string refusal = ToolkitSizeRefusal(report.Width, std::max<int>(report.Height, 1));
    if (!refusal.empty()) return {false, head + refusal};
  }
  if (report.Problem != GifProblem::None) {
    return {false, head + std::string(GifProblemText(report).view())};
  }
  if (report.DataEnded) return {false, head + "the file ends early"};
  if (const std::string refusal = ToolkitSizeRefusal(report.Width, report.Height);
      !refusal.empty()) {
    return {false, head + refusal};
  }
  return {true, head + "loads into " + Modes(report.Width) + " (" + std::to_string(report.Width) +
                    "x" + std::to_string(report.Height) + ", 256 colours)"};
}

}  // namespace pictures
