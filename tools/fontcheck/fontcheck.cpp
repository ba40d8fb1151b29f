// Counts, for each font height, the glyphs of code page 437 in which a console
// font (as our loader reads it) and the ROM fonts we build differ from
// reference glyphs. Usage: fontcheck <folder with rom8.bin, rom14.bin,
// rom16.bin> [font files...]; without font files, every PSF font in
// /usr/share/consolefonts. Fonts without a Unicode table are compared in the
// order their glyphs lie in the file, as if it were code page 437's.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bios/font.h"

namespace {

namespace bios = platform::bios;

constexpr int kHeights[] = {8, 14, 16};
constexpr size_t kListedCodes = 80;  // longer lists of differing codes are left out

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int> Differences(std::span<const uint8_t> font, std::span<const uint8_t> reference,
                             int height) {
  std::vector<int> codes;
  for (int code = 0; code < 256; ++code) {
    const auto a = bios::Glyph(font, height, static_cast<uint8_t>(code));
    const auto b = bios::Glyph(reference, height, static_cast<uint8_t>(code));
    if (!std::equal(a.begin(), a.end(), b.begin())) codes.push_back(code);
  }
  return codes;
}

void Print(const std::string& name, int height, const std::vector<int>& codes) {
  std::printf("%2d  %3zu  %-28s", height, codes.size(), name.c_str());
  if (codes.size() <= kListedCodes) {
    for (int code : codes) std::printf(" %02X", code);
  }
  std::printf("\n");
}

// The height of a PSF font's glyphs, 0 for another height; `why` says why a
// font we cannot read is refused.
int HeightOf(const std::string& path, std::string& why) {
  for (int height : kHeights) {
    try {
      bios::LoadCp437Font(path, height);
      return height;
    } catch (const std::runtime_error& e) {
      why = e.what();
      if (why.find("rows per glyph") == std::string::npos) return -1;
    }
  }
  return 0;
}

// A PSF version 1 font's first 256 glyphs as they lie in the file, for fonts
// without a Unicode table; empty when it is not one of our heights.
constexpr uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;  // then mode and glyph height
constexpr int kPsf1Header = 4;

std::vector<uint8_t> RawGlyphs(const std::string& path, int& height) {
  std::vector<uint8_t> data(kPsf1Header + 256 * 16);
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  const int n = gzread(file, data.data(), static_cast<unsigned>(data.size()));
  gzclose(file);
  if (n < kPsf1Header || data[0] != kPsf1Magic0 || data[1] != kPsf1Magic1) return {};
  height = data[3];
  if (std::find(std::begin(kHeights), std::end(kHeights), height) == std::end(kHeights) ||
      n < kPsf1Header + 256 * height) {
    return {};
  }
  return {data.begin() + kPsf1Header, data.begin() + kPsf1Header + 256 * height};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fontcheck <reference folder> [font files...]\n");
    return 2;
  }
  const std::string refs = argv[1];
  std::vector<std::string> fonts(argv + 2, argv + argc);
  if (fonts.empty()) {
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/consolefonts")) {
      const std::string name = e.path().filename().string();
      if (name.find(".psf") != std::string::npos) fonts.push_back(e.path().string());
    }
    std::sort(fonts.begin(), fonts.end());
  }
  std::map<int, std::vector<uint8_t>> reference;
  for (int height : kHeights) {
    reference[height] = ReadBytes(refs + "/rom" + std::to_string(height) + ".bin");
    if (reference[height].size() != 256u * height) {
      std::fprintf(stderr, "rom%d.bin: not 256 glyphs of %d rows\n", height, height);
      return 1;
    }
  }
  std::printf("height  differing glyphs  font  (codes, when 80 or fewer)\n");
  const bios::Fonts& rom = bios::RomFonts();
  Print("(our ROM font)", 8, Differences(rom.font8x8, reference[8], 8));
  Print("(our ROM font)", 14, Differences(rom.font8x14, reference[14], 14));
  Print("(our ROM font)", 16, Differences(rom.font8x16, reference[16], 16));
  for (const std::string& path : fonts) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::string why;
    const int height = HeightOf(path, why);
    if (height == -1) {
      // Without a Unicode table, compare the glyphs in the order they lie in the file.
      int raw_height = 0;
      const std::vector<uint8_t> raw = RawGlyphs(path, raw_height);
      if (why.find("no Unicode table") != std::string::npos && !raw.empty()) {
        Print(name + " (file order)", raw_height,
              Differences(raw, reference[raw_height], raw_height));
      } else {
        std::printf("--    -  %-28s %s\n", name.c_str(), why.c_str());
      }
      continue;
    }
    if (height == 0) continue;  // some other height
    const auto table = bios::LoadCp437Font(path, height);
    Print(name, height,
          Differences(std::span(table).first(256u * height), reference[height], height));
  }
  return 0;
}
