// gif_lzw against a textbook LZW decoder written here for clarity: every
// code's whole string in a table of byte strings, codes read bit by bit. Both
// decode the same files, ours row by row as the loader does, and must give
// the same pixel indices up to the point where either stops, and stop there
// for the same reason.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "platform/runtime/heap.h"
#include "tests/support/files.h"
#include "tests/toolkit/gif/gif_builder.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

namespace fs = std::filesystem;
using gif_lzw::RowEnd;

enum class Stop {
  kPicture,       // every pixel of the picture decoded
  kEndCode,       // the end-of-information code
  kDataEnd,       // the block terminator, or the end of the file
  kBadCode,       // a code beyond the table
  kBadFirstCode,  // the first code after a clear is no pixel
};

struct Decoded {
  Bytes pixels;
  Stop stop = Stop::kPicture;
  uint32_t code = 0;  // the code it stopped at
};

// The data sub-blocks from pos on, joined; one cut short by the end of the
// file gives the bytes it has.
Bytes JoinSubBlocks(const Bytes& file, size_t pos) {
  Bytes data;
  while (pos < file.size()) {
    const size_t size = file[pos++];
    if (size == 0) break;
    const size_t n = std::min(size, file.size() - pos);
    data.insert(data.end(), file.begin() + static_cast<long>(pos),
                file.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  return data;
}

// Textbook GIF LZW: codes of min_code_size + 1 bits and more, lowest bit
// first; the table grows to 4096 entries, the code size with it to 12 bits;
// a full table takes no more entries until a clear code (deferred clear).
Decoded DecodeReference(const Bytes& data, int min_code_size, size_t pixel_count) {
  const uint32_t clear = 1u << min_code_size;
  const uint32_t end = clear + 1;
  std::vector<Bytes> table;
  int code_size = 0;
  auto reset = [&] {
    table.assign(clear + 2, Bytes{});
    for (uint32_t i = 0; i < clear; ++i) table[i] = {static_cast<uint8_t>(i)};
    code_size = min_code_size + 1;
  };
  reset();
  constexpr uint32_t kNone = UINT32_MAX;
  uint32_t prev = kNone;  // none at the start and after a clear
  size_t bit = 0;
  Decoded out;
  while (out.pixels.size() < pixel_count) {
    if (bit + code_size > 8 * data.size()) {
      out.stop = Stop::kDataEnd;
      return out;
    }
    uint32_t code = 0;
    for (int i = 0; i < code_size; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
    out.code = code;
    if (code == clear) {
      reset();
      prev = kNone;
      continue;
    }
    if (code == end) {
      out.stop = Stop::kEndCode;
      return out;
    }
    Bytes string;
    if (prev == kNone) {
      if (code >= clear) {
        out.stop = Stop::kBadFirstCode;
        return out;
      }
      string = table[code];
    } else if (code < table.size()) {
      string = table[code];
      if (table.size() < 4096) {
        Bytes entry = table[prev];
        entry.push_back(string[0]);
        table.push_back(entry);
      }
    } else if (code == table.size() && table.size() < 4096) {
      // KwKwK: the code being defined is the previous string and its own first pixel.
      string = table[prev];
      string.push_back(string[0]);
      table.push_back(string);
    } else {
      out.stop = Stop::kBadCode;
      return out;
    }
    if (table.size() == (1u << code_size) && code_size < 12) ++code_size;
    out.pixels.insert(out.pixels.end(), string.begin(), string.end());
    prev = code;
  }
  out.pixels.resize(pixel_count);
  return out;
}

// The first image of a file, found by a plain walk of its blocks.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  int min_code_size = 0;
  size_t data_pos = 0;  // the first sub-block's size byte
};

std::optional<Image> FirstImage(const Bytes& f) {
  if (f.size() < 13 || std::memcmp(f.data(), "GIF", 3) != 0) return std::nullopt;
  size_t pos = 13;
  if (f[10] & 0x80) pos += 3u << ((f[10] & 7) + 1);
  while (pos < f.size()) {
    if (f[pos] == 0x21) {  // an extension: its label, then sub-blocks
      pos += 2;
      while (pos < f.size() && f[pos] != 0) pos += f[pos] + 1u;
      ++pos;
    } else if (f[pos] == 0x2C) {
      if (pos + 10 > f.size()) return std::nullopt;
      Image image;
      image.width = f[pos + 5] | (f[pos + 6] << 8);
      image.height = f[pos + 7] | (f[pos + 8] << 8);
      size_t p = pos + 10;
      if (f[pos + 9] & 0x80) p += 3u << ((f[pos + 9] & 7) + 1);
      if (p + 1 >= f.size()) return std::nullopt;
      image.min_code_size = f[p];
      image.data_pos = p + 1;
      return image;
    } else if (f[pos] == 0x3B) {
      return std::nullopt;
    } else {
      ++pos;
    }
  }
  return std::nullopt;
}

class LzwReference : public GifFixture {
 protected:
  // gif_lzw over the data as the loader runs it: rows of the picture's width
  // (at most a row buffer's; the codes do not depend on it), until a row ends early.
  Decoded DecodeOurs(const Bytes& file, const Image& image) {
    Put("L.GIF", file);
    OpenInput("L.GIF");
    SeekInput(static_cast<int32_t>(image.data_pos));
    auto decoder = std::make_unique<gif_lzw::Decoder>();
    platform::runtime::GetMem(decoder->table, kLzwTableBytes);
    decoder->SetUp();
    const size_t pixel_count = size_t{image.width} * image.height;
    const auto width = static_cast<uint16_t>(std::min<uint32_t>(image.width, kRowBufferSize));
    Decoded out;
    while (out.pixels.size() < pixel_count) {
      const gif_lzw::RowResult row = decoder->DecodeRow(width);
      out.pixels.insert(out.pixels.end(), decoder->Row(), decoder->Row() + row.pixels);
      if (row.end == RowEnd::kEndOfData) out.stop = Stop::kDataEnd;
      if (row.end == RowEnd::kBadCode) out.stop = Stop::kBadCode;
      if (row.end != RowEnd::kFull) break;
    }
    if (out.pixels.size() > pixel_count) out.pixels.resize(pixel_count);
    platform::runtime::FreeMem(decoder->table, kLzwTableBytes);
    CloseInput();
    return out;
  }

  // Both decoders on one file; returns how the reference ended, or nothing
  // when the file has no picture of 8-bit codes to compare.
  std::optional<Stop> Compare(const Bytes& file, const std::string& what) {
    SCOPED_TRACE(what);
    const std::optional<Image> image = FirstImage(file);
    if (!image || image->min_code_size != 8 || image->width == 0 || image->height == 0) {
      return std::nullopt;
    }
    const Decoded want = DecodeReference(JoinSubBlocks(file, image->data_pos), 8,
                                         size_t{image->width} * image->height);
    const Decoded got = DecodeOurs(file, *image);
    const size_t common = std::min(want.pixels.size(), got.pixels.size());
    const auto diff =
        std::mismatch(want.pixels.begin(), want.pixels.begin() + common, got.pixels.begin());
    if (diff.first != want.pixels.begin() + common) {
      const auto at = static_cast<size_t>(diff.first - want.pixels.begin());
      ADD_FAILURE() << "pixel " << at << " (row " << at / image->width << "): " << int(*diff.first)
                    << " in the reference, " << int(*diff.second) << " here";
      return want.stop;
    }
    switch (want.stop) {
      case Stop::kPicture:
        EXPECT_EQ(got.pixels.size(), want.pixels.size()) << "the whole picture";
        break;
      case Stop::kEndCode:
      case Stop::kDataEnd:
      case Stop::kBadCode:
        // An end code, or the end of the data, ends our row: both stop at one pixel.
        EXPECT_EQ(got.pixels.size(), want.pixels.size()) << "where the data stops";
        EXPECT_EQ(got.stop, want.stop == Stop::kBadCode ? Stop::kBadCode : Stop::kDataEnd);
        break;
      case Stop::kBadFirstCode:
        // Ours takes the first code after a clear as a pixel, whatever its value.
        EXPECT_GT(got.pixels.size(), want.pixels.size()) << "code " << want.code;
        if (got.pixels.size() > want.pixels.size()) {
          EXPECT_EQ(got.pixels[want.pixels.size()], static_cast<uint8_t>(want.code));
        }
        break;
    }
    return want.stop;
  }
};

// A plain LZW encoder as a GIF encoder writes it: each code in the width the
// decoder will read it with. At a full table it sends a clear code, or
// (deferred clear) goes on with the table as it is.
Bytes Encode(const Bytes& pixels, bool clear_when_full) {
  CodePacker out;
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;  // (prefix code, pixel) -> code
  uint32_t next = kEnd + 1;
  int size = 9;
  bool first = true;  // the decoder enters nothing for the first code after a clear
  auto put = [&](uint32_t code) {
    out.Put(static_cast<uint16_t>(code), size);
    if (!first && next <= 4096 && next == (1u << size) && size < 12) ++size;
    first = false;
  };
  out.Put(kClear, 9);
  uint32_t w = pixels.at(0);
  for (size_t i = 1; i < pixels.size(); ++i) {
    const auto found = table.find({w, pixels[i]});
    if (found != table.end()) {
      w = found->second;
      continue;
    }
    put(w);
    if (next < 4096) {
      table[{w, pixels[i]}] = next++;
    } else if (clear_when_full) {
      out.Put(kClear, size);
      table.clear();
      next = kEnd + 1;
      size = 9;
      first = true;
    }
    w = pixels[i];
  }
  put(w);
  out.Put(kEnd, size);
  return out.Bytes();
}

TEST_F(LzwReference, OurOwnPictures) {
  std::mt19937 rng(2026);
  struct Case {
    const char* what;
    uint16_t width, height;
    int colours;  // random pixels of this many values, in runs of up to run pixels
    int run;
    bool clear_when_full;
  };
  const Case cases[] = {
      {"noise, a clear at every full table", 320, 200, 256, 1, true},
      {"noise, deferred clears", 320, 200, 256, 1, false},
      {"few colours in long runs: long strings", 640, 100, 4, 200, true},
      {"two colours, deferred clears", 320, 200, 2, 3, false},
      {"an odd width", 17, 333, 16, 5, true},
      {"one colour: KwKwK all along", 640, 60, 1, 1, false},
      {"the widest row", 1024, 20, 64, 30, true},
  };
  for (const Case& c : cases) {
    Bytes pixels;
    while (pixels.size() < size_t{c.width} * c.height) {
      const auto v = static_cast<uint8_t>(rng() % c.colours * (256 / c.colours));
      pixels.insert(pixels.end(), 1 + rng() % c.run, v);
    }
    pixels.resize(size_t{c.width} * c.height);
    GifSpec s;
    s.width = c.width;
    s.height = c.height;
    s.data = Encode(pixels, c.clear_when_full);
    const Bytes file = BuildGif(s);
    EXPECT_EQ(Compare(file, c.what), Stop::kPicture) << c.what;
    // And the encoder is right: the reference gives the pixels back.
    EXPECT_EQ(DecodeReference(s.data, 8, pixels.size()).pixels, pixels) << c.what;
  }
}

TEST_F(LzwReference, CodesByHand) {
  struct Case {
    const char* what;
    std::vector<uint16_t> codes;  // at 9 bits
    Stop stop;
  };
  const Case cases[] = {
      {"KwKwK twice", {kClear, 65, 258, 259, 66, 261, kEnd}, Stop::kEndCode},
      {"two clears, then a first code", {kClear, kClear, 7, 8, 258, kEnd}, Stop::kEndCode},
      {"no clear at the start", {1, 2, 258, 3, kEnd}, Stop::kEndCode},
      {"a clear, then KwKwK", {kClear, 1, 2, 258, kClear, 3, 258, 4, kEnd}, Stop::kEndCode},
      {"an entry from before the clear", {kClear, 1, 2, 3, 4, kClear, 5, 259}, Stop::kBadCode},
      {"a code beyond the table", {kClear, 5, 6, 300, 7}, Stop::kBadCode},
      {"a first code beyond the pixels", {kClear, 300, 1, 2}, Stop::kBadFirstCode},
      {"the end of the data, no end code", {kClear, 9, 10, 258}, Stop::kDataEnd},
      {"a clear as the last code", {kClear, 9, 10, kClear}, Stop::kDataEnd},
  };
  for (const Case& c : cases) {
    CodePacker p;
    for (uint16_t code : c.codes) p.Put(code, 9);
    GifSpec s;
    s.width = 8;
    s.height = 4;
    s.data = p.Bytes();
    EXPECT_EQ(Compare(BuildGif(s), c.what), c.stop) << c.what;
  }
}

TEST_F(LzwReference, CutPictures) {
  GifSpec s;
  s.width = 64;
  s.height = 64;
  Bytes pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 7) ^ (i % 5));
  s.data = Encode(pixels, true);
  const Bytes whole = BuildGif(s);
  const size_t data = FirstImage(whole)->data_pos;
  int cut_short = 0;
  for (size_t cut = data + 1; cut < whole.size(); cut += 37) {
    const std::optional<Stop> stop =
        Compare(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)),
                "cut at " + std::to_string(cut));
    // A cut after the last pixel's code leaves the whole picture.
    EXPECT_TRUE(stop == Stop::kDataEnd || stop == Stop::kPicture) << "cut at " << cut;
    cut_short += stop == Stop::kDataEnd;
  }
  EXPECT_GT(cut_short, 50);
}

// Files of 8-bit codes are compared as they are. Those of other code sizes,
// which our loader does not take, give their pictures as the reference decodes
// them, encoded again in 8-bit codes: real pictures' strings for gif_lzw.
TEST_F(LzwReference, EveryFileOfTheCorpus) {
  UNCHAINED_REQUIRE_TESTDATA(gifs, "gif");
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(gifs)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::map<Stop, int> stops;
  int encoded_again = 0;
  for (const fs::path& path : files) {
    const Bytes file = support::ReadBytes(path);
    if (const std::optional<Stop> stop = Compare(file, path.string())) {
      ++stops[*stop];
      continue;
    }
    const std::optional<Image> image = FirstImage(file);
    if (!image || image->min_code_size < 1 || image->min_code_size > 7 || image->width == 0 ||
        image->height == 0) {
      continue;
    }
    Bytes pixels = DecodeReference(JoinSubBlocks(file, image->data_pos), image->min_code_size,
                                   size_t{image->width} * image->height)
                       .pixels;
    if (pixels.empty()) continue;
    pixels.resize(size_t{image->width} * image->height);  // what the data lacks as 0
    GifSpec s;
    s.width = static_cast<uint16_t>(std::min<uint32_t>(image->width, kRowBufferSize));
    s.height = static_cast<uint16_t>((pixels.size() + s.width - 1) / s.width);
    pixels.resize(size_t{s.width} * s.height);
    for (const bool clear_when_full : {true, false}) {
      s.data = Encode(pixels, clear_when_full);
      EXPECT_EQ(Compare(BuildGif(s), path.string() + " encoded again"), Stop::kPicture);
    }
    ++encoded_again;
  }
  // The corpus has whole pictures, cut ones and fuzzing cases of 8-bit codes,
  // and many more of smaller codes.
  EXPECT_GT(stops[Stop::kPicture], 0);
  EXPECT_GT(stops[Stop::kDataEnd] + stops[Stop::kEndCode] + stops[Stop::kBadCode] +
                stops[Stop::kBadFirstCode],
            0);
  EXPECT_GT(encoded_again, 100);
}

}  // namespace
}  // namespace gif_test
