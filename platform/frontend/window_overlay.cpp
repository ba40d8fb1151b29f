#include "platform/frontend/window_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <system_error>

#include "platform/bios/font.h"

namespace platform::frontend {

const std::vector<std::string>& WindowHelpLines() {
  static const std::vector<std::string> lines = {
      "The window's keys",
      "",
      "Ctrl+F10   release the mouse",
      "           (a click takes it again)",
      "Alt+Enter  full screen on and off",
      "F12        save the picture (PNG)",
      "Ctrl+F5    record (GIF); again: stop",
      "Ctrl+F1    this help",
      "",
      "Any key closes the help.",
  };
  return lines;
}

std::filesystem::path NextCapturePath(const std::filesystem::path& dir, const std::string& name,
                                      const std::string& extension) {
  std::error_code ec;
  std::filesystem::path path;
  for (int n = 1; n < 100000; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%04d", n);
    path = dir / (name + number + extension);
    if (!std::filesystem::exists(path, ec)) break;
  }
  return path;
}

namespace {

// The file's folder's name and its own, short enough for a 320-pixel picture.
std::string ShortName(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path().filename();
  if (folder == "." || folder == "..") folder.clear();
  return (folder.empty() ? path.filename() : folder / path.filename()).string();
}

}  // namespace

std::string CaptureNotice(const std::filesystem::path& path) { return "saved " + ShortName(path); }

std::string RecordingNotice(const std::filesystem::path& path) {
  return "recording " + ShortName(path);
}

OverlayRect PictureRect(int w, int h) {
  OverlayRect picture{0, 0, w, h};
  if (w * 3 > h * 4) {
    picture.w = h * 4 / 3;
    picture.x = (w - picture.w) / 2;
  } else {
    picture.h = w * 3 / 4;
    picture.y = (h - picture.h) / 2;
  }
  return picture;
}

MickeyFraction OneToOneMickeys(int picture_size, int span, int ratio) {
  return {static_cast<int64_t>(span) * ratio, static_cast<int64_t>(std::max(1, picture_size)) * 8};
}

MickeyFraction FixedMickeys(double mickeys_per_pixel) {
  return {static_cast<int64_t>(std::llround(mickeys_per_pixel * 1e6)), 1'000'000};
}

void AddMotion(MickeyFraction& sum, const MickeyFraction& per_pixel, int pixels) {
  if (sum.denominator != per_pixel.denominator) sum = {0, per_pixel.denominator};
  sum.numerator += per_pixel.numerator * pixels;
}

int TakeWholeMickeys(MickeyFraction& sum) {
  const auto whole = static_cast<int>(sum.numerator / sum.denominator);
  sum.numerator -= whole * sum.denominator;
  return whole;
}

OverlayLayout LayOutText(const std::vector<std::string>& lines, const OverlayRect& picture,
                         int scale) {
  constexpr int kGlyph = 8;
  const std::span<const uint8_t> font(bios::RomFonts().font8x8);
  size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  const int cell = kGlyph * scale;
  OverlayLayout layout;
  layout.box = {picture.x + cell, picture.y + cell, (static_cast<int>(columns) + 2) * cell,
                (static_cast<int>(lines.size()) + 2) * cell};
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t column = 0; column < lines[row].size(); ++column) {
      const auto glyph = bios::Glyph(font, kGlyph, static_cast<uint8_t>(lines[row][column]));
      const int left = layout.box.x + (static_cast<int>(column) + 1) * cell;
      const int top = layout.box.y + (static_cast<int>(row) + 1) * cell;
      for (int y = 0; y < kGlyph; ++y) {
        for (int x = 0; x < kGlyph; ++x) {
          if ((glyph[static_cast<size_t>(y)] & (0x80 >> x)) == 0) continue;
          layout.pixels.push_back({left + x * scale, top + y * scale, scale, scale});
        }
      }
    }
  }
  return layout;
}

}  // namespace platform::frontend
