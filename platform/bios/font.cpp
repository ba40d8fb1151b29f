#include "platform/bios/font.h"

#ifdef __EMSCRIPTEN__
#include <fstream>
#include <iterator>
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/bios/cp437.h"

namespace platform::bios {
namespace {

#ifdef __EMSCRIPTEN__
// A web page's fonts come in its data package, unpacked (scripts/web-build).
constexpr const char* kDefaultFontDir = "/fonts";

std::vector<uint8_t> ReadGzipFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open font file " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
#else
constexpr const char* kDefaultFontDir = "/usr/share/consolefonts";
#endif

// PSF version 1: 2-byte magic, mode, glyph height; glyphs 8 pixels wide.
constexpr uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Mode512 = 0x01;     // 512 glyphs instead of 256
constexpr uint8_t kPsf1ModeHasTab = 0x02;  // a Unicode table follows the glyphs
constexpr uint8_t kPsf1ModeSeq = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF, kPsf1StartSeq = 0xFFFE;
// PSF version 2: 32-byte header of little-endian words.
constexpr uint32_t kPsf2Magic = 0x864AB572;
constexpr uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF, kPsf2StartSeq = 0xFE;

#ifndef __EMSCRIPTEN__
std::vector<uint8_t> ReadGzipFile(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (file == nullptr) throw std::runtime_error("cannot open font file " + path);
  std::vector<uint8_t> data;
  uint8_t buffer[16384];
  for (;;) {
    const int n = gzread(file, buffer, sizeof buffer);
    if (n < 0) {
      gzclose(file);
      throw std::runtime_error("cannot read font file " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  gzclose(file);
  return data;
}
#endif

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

struct PsfFont {
  int glyphs = 0;
  int height = 0;
  size_t bytes_per_glyph = 0;
  size_t glyph_offset = 0;
  bool has_table = false;
  std::unordered_map<char32_t, int> glyph_of;  // Unicode value -> glyph index
};

// Codes 80h-FFh at which another PC code page holds code page 437's character
// (00h-7Fh always do), for fonts without a Unicode table laid out in that code page.
struct CodeRange {
  uint8_t first, last;
};
constexpr CodeRange kCp737Shared[] = {{0xB0, 0xDF}, {0xF1, 0xF3}, {0xF6, 0xFF}};  // Greek
constexpr CodeRange kCp865Shared[] = {{0x80, 0x9A}, {0x9C, 0x9C}, {0x9E, 0xAE}, {0xB0, 0xFF}};
constexpr CodeRange kCp866Shared[] = {{0xB0, 0xDF}, {0xF8, 0xFB}, {0xFE, 0xFF}};  // Cyrillic

// Gives a font without a Unicode table one from its code page: each shared
// code's character is the glyph at that code.
void TableFromCodePage(PsfFont& f, std::span<const CodeRange> shared) {
  const auto add = [&f](int code) {
    if (code < f.glyphs) f.glyph_of.emplace(Cp437ToUnicode(static_cast<uint8_t>(code)), code);
  };
  for (int code = 1; code < 0x80; ++code) add(code);  // 00h, NUL, is a blank cell anyway
  for (const CodeRange& r : shared) {
    for (int code = r.first; code <= r.last; ++code) add(code);
  }
}

// Decodes one UTF-8 character at d[i], advancing i; returns U+FFFD on bad input.
char32_t NextUtf8(const std::vector<uint8_t>& d, size_t& i, size_t end) {
  const uint8_t b = d[i++];
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) return b;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07;
  } else {
    return 0xFFFD;
  }
  for (; extra > 0; --extra) {
    if (i >= end || (d[i] & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (d[i++] & 0x3F);
  }
  return c;
}

PsfFont ParsePsf(const std::vector<uint8_t>& d, const std::string& path) {
  PsfFont f;
  const auto fail = [&](const char* why) {
    return std::runtime_error("font file " + path + ": " + why);
  };
  if (d.size() >= 4 && d[0] == kPsf1Magic0 && d[1] == kPsf1Magic1) {
    const uint8_t mode = d[2];
    f.glyphs = (mode & kPsf1Mode512) ? 512 : 256;
    f.height = d[3];
    f.bytes_per_glyph = f.height;
    f.glyph_offset = 4;
    size_t i = f.glyph_offset + f.bytes_per_glyph * f.glyphs;
    if (i > d.size()) throw fail("truncated glyphs");
    f.has_table = (mode & (kPsf1ModeHasTab | kPsf1ModeSeq)) != 0;
    if (!f.has_table) return f;
    for (int g = 0; g < f.glyphs && i + 1 < d.size(); ++g) {
      bool in_sequence = false;
      while (i + 1 < d.size()) {
        const uint16_t u = static_cast<uint16_t>(d[i] | (d[i + 1] << 8));
        i += 2;
        if (u == kPsf1Separator) break;
        if (u == kPsf1StartSeq) in_sequence = true;
        if (!in_sequence) f.glyph_of.emplace(u, g);
      }
    }
    return f;
  }
  if (d.size() >= 32 && Le32(d, 0) == kPsf2Magic) {
    const uint32_t header = Le32(d, 8), flags = Le32(d, 12);
    f.glyphs = static_cast<int>(Le32(d, 16));
    f.bytes_per_glyph = Le32(d, 20);
    f.height = static_cast<int>(Le32(d, 24));
    const uint32_t width = Le32(d, 28);
    if (width != 8 || f.bytes_per_glyph != static_cast<size_t>(f.height)) {
      throw fail("glyphs are not 8 pixels wide");
    }
    if (f.glyphs <= 0 || f.glyphs > 65536) throw fail("bad glyph count");
    f.glyph_offset = header;
    size_t i = f.glyph_offset + f.bytes_per_glyph * f.glyphs;
    if (i > d.size()) throw fail("truncated glyphs");
    f.has_table = (flags & kPsf2HasUnicodeTable) != 0;
    if (!f.has_table) return f;
    for (int g = 0; g < f.glyphs && i < d.size(); ++g) {
      bool in_sequence = false;
      while (i < d.size()) {
        if (d[i] == kPsf2Separator) {
          ++i;
          break;
        }
        if (d[i] == kPsf2StartSeq) {
          in_sequence = true;
          ++i;
          continue;
        }
        const char32_t c = NextUtf8(d, i, d.size());
        if (!in_sequence) f.glyph_of.emplace(c, g);
      }
    }
    return f;
  }
  throw fail("not a PSF font");
}

// Where a code's own character is missing from a font, these stand in.
char32_t Substitute(char32_t c) {
  switch (c) {
    case 0x00A0:
      return 0x0020;  // no-break space
    case 0x25BA:
      return 0x25B6;  // pointers: the black triangles
    case 0x25C4:
      return 0x25C0;
    case 0x2219:
      return 0x00B7;  // bullet operator -> middle dot
    default:
      return 0;
  }
}

std::string FontDir() {
  const char* dir = std::getenv("UNCHAINED_FONT_DIR");
  return (dir != nullptr && *dir != '\0') ? dir : kDefaultFontDir;
}

std::string Existing(const std::string& dir, const std::string& base) {
  for (const char* ext : {".psf.gz", ".psf", ".psfu.gz", ".psfu"}) {
    const std::string path = dir + "/" + base + ext;
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

// A font to take glyphs from: one with a Unicode table, or one without, laid
// out in a code page that shares `shared` (and 00h-7Fh) with code page 437.
struct Candidate {
  std::string base;
  std::span<const CodeRange> shared;
};

// Each code takes its glyph from the first font that has its character. First
// the console-data fonts that draw the most glyphs as the VGA's ROM does (as
// measured by tools/fontcheck), then the console-setup-linux VGA fonts.
std::vector<Candidate> FontFamily(int height) {
  std::vector<Candidate> fonts;
  if (height == 16) fonts = {{"default8x16", {}}};
  if (height == 14) {
    fonts = {
        {"alt-8x14", kCp866Shared}, {"koi8u_8x14", {}}, {"gr8x14", kCp737Shared}, {"lat1-14", {}}};
  }
  if (height == 8) {
    fonts = {
        {"gr8x8", kCp737Shared}, {"iso08.f08", {}}, {"koi8u_8x8", {}}, {"cp865-8x8", kCp865Shared}};
  }
  const std::string h = std::to_string(height);
  for (const char* base :
       {"Uni2-VGA", "FullGreek-VGA", "FullCyrSlav-VGA", "Uni1-VGA", "Lat15-VGA",
        "Uni2-TerminusBoldVGA", "FullGreek-TerminusBoldVGA", "Lat15-TerminusBoldVGA"}) {
    fonts.push_back({std::string(base) + h, {}});
  }
  return fonts;
}

class FontFile {
 public:
  // A font without a Unicode table is refused unless `shared` says which codes it has.
  explicit FontFile(const std::string& path, std::span<const CodeRange> shared = {})
      : data_(ReadGzipFile(path)), font_(ParsePsf(data_, path)) {
    if (font_.has_table) return;
    if (shared.empty()) throw std::runtime_error("font file " + path + ": no Unicode table");
    TableFromCodePage(font_, shared);
  }
  int height() const { return font_.height; }
  // Copies the glyph of `c` (or of its stand-in) to `out`; false when the font lacks both.
  bool Find(char32_t c, uint8_t* out) const {
    auto it = font_.glyph_of.find(c);
    const char32_t stand_in = Substitute(c);
    if (it == font_.glyph_of.end() && stand_in != 0) it = font_.glyph_of.find(stand_in);
    if (it == font_.glyph_of.end()) return false;
    const size_t from = font_.glyph_offset + font_.bytes_per_glyph * it->second;
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(from), font_.height, out);
    return true;
  }

 private:
  std::vector<uint8_t> data_;
  PsfFont font_;
};

using Table = std::array<uint8_t, 256 * 16>;

// Fills the codes of `table` that `file` has a glyph for, where `done` is false.
void Fill(const FontFile& file, Table& table, std::array<bool, 256>& done) {
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
    if (done[code]) continue;
    if (u == 0) {  // NUL: a blank cell
      done[code] = true;
      continue;
    }
    done[code] = file.Find(u, &table[code * file.height()]);
  }
}

Table BuildFont(const std::string& dir, int height, const Table* taller, int taller_height) {
  Table table{};
  std::array<bool, 256> done{};
  bool any = false;
  for (const Candidate& font : FontFamily(height)) {
    const std::string path = Existing(dir, font.base);
    if (path.empty()) continue;
    const FontFile file(path, font.shared);
    if (file.height() != height) continue;
    any = true;
    Fill(file, table, done);
  }
  // Only the 16-line font is needed: the shorter ones can be made from it.
  if (!any && taller == nullptr) FindConsoleFont(dir, height);  // throws, naming the package
  if (taller == nullptr) return table;
  // What no font of this height has is scaled down from the taller font, rows ORed.
  for (int code = 0; code < 256; ++code) {
    if (done[code]) continue;
    for (int r = 0; r < height; ++r) {
      uint8_t row = 0;
      for (int t = r * taller_height / height; t < (r + 1) * taller_height / height; ++t) {
        row |= (*taller)[code * taller_height + t];
      }
      table[code * height + r] = row;
    }
  }
  return table;
}

}  // namespace

std::string FindConsoleFont(const std::string& dir, int height) {
  for (const Candidate& font : FontFamily(height)) {
    if (!font.shared.empty()) continue;  // not readable on its own
    const std::string path = Existing(dir, font.base);
    if (!path.empty()) return path;
  }
  const std::string h = std::to_string(height);
  throw std::runtime_error("no " + h + "-line console font (Uni2-VGA" + h + ".psf.gz) in " + dir +
                           ": install the Debian package console-setup-linux (and console-data "
                           "for fonts closer to the VGA's), or point UNCHAINED_FONT_DIR at a "
                           "folder of PSF fonts with Unicode tables");
}

std::array<uint8_t, 256 * 16> LoadCp437Font(const std::string& path, int height) {
  const FontFile file(path);
  if (file.height() != height) {
    throw std::runtime_error("font file " + path + " has " + std::to_string(file.height()) +
                             " rows per glyph, not " + std::to_string(height));
  }
  Table table{};
  std::array<bool, 256> done{};
  Fill(file, table, done);
  return table;
}

const Fonts& RomFonts() {
  static const Fonts fonts = [] {
    const std::string dir = FontDir();
    Fonts f{};
    const Table f16 = BuildFont(dir, 16, nullptr, 0);
    const Table f14 = BuildFont(dir, 14, &f16, 16);
    const Table f8 = BuildFont(dir, 8, &f16, 16);
    std::copy_n(f8.begin(), f.font8x8.size(), f.font8x8.begin());
    std::copy_n(f14.begin(), f.font8x14.size(), f.font8x14.begin());
    std::copy_n(f16.begin(), f.font8x16.size(), f.font8x16.begin());
    return f;
  }();
  return fonts;
}

}  // namespace platform::bios
