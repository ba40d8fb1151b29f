// picturetool: writes the demos' pictures, or turns a picture of one's own into a demo file.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/pictures/art.h"
#include "tools/pictures/check.h"
#include "tools/pictures/convert.h"
#include "tools/pictures/gif_file.h"

namespace {

constexpr const char* kUsage =
    "usage: picturetool demos DIR              write the four demo pictures into DIR\n"
    "       picturetool draw NAME OUT.gif      write one of them (SVGAPAGE.GIF, FINDDEMO.GIF,\n"
    "                                          SUPERVGA.GIF, LOADDEMO.GIF)\n"
    "       picturetool convert IN OUT.gif WIDTH HEIGHT [--dither] [--pixel-aspect=A]\n"
    "                                          scale IN to fit, reduce to 256 colours;\n"
    "                                          A: a pixel's width over its height as shown\n"
    "                                          (0.833 for 320x200 and 640x400, 1.667 for\n"
    "                                          320x400; 1 by default)\n"
    "       picturetool check FILE             whether the toolkit loads FILE, and into which\n"
    "                                          modes, or why not (exit code 1)\n"
    "       picturetool --help                 this text\n";

bool ParseSize(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 && value <= 65535;
}

constexpr std::string_view kAspectOption = "--pixel-aspect=";

bool ParseAspect(std::string_view text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0.1 && value <= 10;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "picturetool: %s\n", message.c_str());
  return 1;
}

// A malformed command line: the reason, the usage, exit code 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "picturetool: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "demos" && argc == 3) {
    for (const pictures::DemoPicture& picture : pictures::DemoPictures()) {
      std::string path = std::string(argv[2]) + "/" + std::string(picture.file);
      std::string error = pictures::WriteGif(path, picture.draw(picture.width, picture.height));
      if (!error.empty()) return Fail(error);
    }
    return 0;
  }
  if (command == "draw" && argc == 4) {
    for (const pictures::DemoPicture& picture : pictures::DemoPictures()) {
      if (picture.file != argv[2]) continue;
      std::string error = pictures::WriteGif(argv[3], picture.draw(picture.width, picture.height));
      return error.empty() ? 0 : Fail(error);
    }
    return Fail(std::string("no demo picture called ") + argv[2]);
  }
  if (command == "convert" && argc >= 6) {
    int width = 0, height = 0;
    if (!ParseSize(argv[4], width)) return UsageError("bad width " + std::string(argv[4]));
    if (!ParseSize(argv[5], height)) return UsageError("bad height " + std::string(argv[5]));
    if (const std::string refusal = pictures::ToolkitSizeRefusal(width, height); !refusal.empty()) {
      return UsageError(refusal);
    }
    pictures::ConvertOptions options;
    for (int i = 6; i < argc; ++i) {
      std::string_view option = argv[i];
      if (option == "--dither") {
        options.dither = true;
      } else if (option.starts_with(kAspectOption)) {
        if (!ParseAspect(option.substr(kAspectOption.size()), options.pixel_aspect)) {
          return UsageError("bad pixel aspect " + std::string(option));
        }
      } else {
        return UsageError("unknown option " + std::string(option));
      }
    }
    std::string error = pictures::ConvertPicture(argv[2], argv[3], width, height, options);
    return error.empty() ? 0 : Fail(error);
  }
  if (command == "check" && argc == 3) {
    const pictures::CheckResult result = pictures::CheckPicture(argv[2]);
    std::printf("%s\n", result.line.c_str());
    return result.loads ? 0 : 1;
  }
  if (command.empty()) return UsageError("no command");
  return UsageError("unknown command or wrong number of arguments: " + std::string(command));
}
