// Small GIF files built field by field for the loader's tests, with LZW codes
// written out by hand and packed lowest bit first as the format lays them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/builders.h"

namespace gif_test {

inline constexpr uint16_t kClear = 256;
inline constexpr uint16_t kEnd = 257;

// Codes of the given widths, lowest bit first across bytes.
class CodePacker {
 public:
  void Put(uint16_t code, int bits) {
    acc_ |= static_cast<uint32_t>(code) << fill_;
    fill_ += bits;
    while (fill_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  void Put9(std::initializer_list<uint16_t> codes) {
    for (uint16_t c : codes) Put(c, 9);
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = bytes_;
    if (fill_ > 0) out.push_back(static_cast<uint8_t>(acc_));
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t acc_ = 0;
  int fill_ = 0;
};

struct GifSpec {
  const char* version = "87a";
  uint16_t width = 8;
  uint16_t height = 1;
  int global_bits = 8;  // table of 2^bits entries; 0: none
  int local_bits = 0;
  uint8_t global_seed = 0;  // entry i is (i + seed, 255 - i, i xor seed)
  uint8_t local_seed = 0x40;
  bool interlace = false;
  uint8_t code_size = 8;
  std::vector<uint8_t> before_image;  // extensions, stray bytes
  std::vector<uint8_t> data;          // the packed codes, put into sub-blocks of up to 255
  bool terminator = true;
  bool trailer = true;
};

inline uint8_t TableByte(uint8_t seed, int entry, int component) {
  switch (component) {
    case 0:
      return static_cast<uint8_t>(entry + seed);
    case 1:
      return static_cast<uint8_t>(255 - entry);
    default:
      return static_cast<uint8_t>(entry ^ seed);
  }
}

inline void PutTable(std::vector<uint8_t>& out, int bits, uint8_t seed) {
  for (int i = 0; i < (1 << bits); ++i) {
    for (int c = 0; c < 3; ++c) out.push_back(TableByte(seed, i, c));
  }
}

inline std::vector<uint8_t> BuildGif(const GifSpec& s) {
  std::vector<uint8_t> out = {'G', 'I', 'F'};
  for (int i = 0; i < 3; ++i) out.push_back(static_cast<uint8_t>(s.version[i]));
  support::Put16(out, s.width);   // logical screen width
  support::Put16(out, s.height);  // logical screen height
  out.push_back(s.global_bits ? static_cast<uint8_t>(0x80 | (s.global_bits - 1)) : 0);
  out.push_back(0);  // background colour
  out.push_back(0);  // aspect ratio
  if (s.global_bits) PutTable(out, s.global_bits, s.global_seed);
  out.insert(out.end(), s.before_image.begin(), s.before_image.end());
  out.push_back(0x2C);     // image separator
  support::Put16(out, 0);  // left
  support::Put16(out, 0);  // top
  support::Put16(out, s.width);
  support::Put16(out, s.height);
  out.push_back(static_cast<uint8_t>((s.local_bits ? 0x80 | (s.local_bits - 1) : 0) |
                                     (s.interlace ? 0x40 : 0)));
  if (s.local_bits) PutTable(out, s.local_bits, s.local_seed);
  out.push_back(s.code_size);
  for (size_t i = 0; i < s.data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, s.data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), s.data.begin() + static_cast<long>(i),
               s.data.begin() + static_cast<long>(i + n));
  }
  if (s.terminator) out.push_back(0);
  if (s.trailer) out.push_back(0x3B);
  return out;
}

// Codes at 9 bits each: enough for the short streams of these tests.
inline std::vector<uint8_t> Codes(std::initializer_list<uint16_t> codes) {
  CodePacker p;
  p.Put9(codes);
  return p.Bytes();
}

}  // namespace gif_test
