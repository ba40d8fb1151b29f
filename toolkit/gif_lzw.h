// The gif unit's LZW decoder: GIF's variable-length codes for 8-bit pixels
// (9 to 12 bits, clear code 256, end code 257) into one row of pixels per
// call, with the string table in one heap block (Prefix, Suffix, Stack).
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/far_ptr.h"

// The table: Prefix (16-bit), Suffix and Stack (8-bit), codes 0 to 4096.
inline constexpr uint16_t kLzwTableEntries = 4097;
inline constexpr uint16_t kLzwTableBytes = 4 * kLzwTableEntries;  // 16388
// The widest row: every line the modes set fits (640, free sizes up to 720).
inline constexpr uint16_t kRowBufferSize = 1024;

namespace gif_lzw {

inline constexpr uint16_t kClearCode = 256;
inline constexpr uint16_t kEndCode = 257;
inline constexpr uint16_t kFirstFreeCode = 258;
inline constexpr uint16_t kMaxCodeSize = 12;
// A sound string's first pixels are kept with its code and copied whole.
inline constexpr uint16_t kInlinePixels = 16;

// Why DecodeRow stopped.
enum class RowEnd : uint8_t {
  kFull,       // the row has all its pixels
  kEndOfData,  // an end code, a sub-block of size 0 or the end of the file
  kBadCode,    // a code beyond the table, or a chain that does not end in it
};

struct RowResult {
  uint16_t pixels;  // how many of the row's pixels were decoded; the rest are the previous row's
  RowEnd end;
};

// The reading position in the data: the current sub-block and the bits of
// its current byte that are not used yet, lowest first.
struct BitReader {
  uint8_t bit_byte = 0;
  uint8_t bits_left = 0;
  uint8_t block_len = 0;
  uint16_t block_pos = 1;  // index, from 1, of the next byte of the block
};

using SubBlock = std::array<uint8_t, 255>;

// Code size, table growth and the codes of the string being continued.
struct CodeState {
  uint16_t code_size = 9;
  uint16_t next_code = kFirstFreeCode;
  uint16_t max_code = 512;     // 2^code_size: the code size grows when next_code reaches it
  uint16_t old_code = 0;       // the code read before the current one
  uint16_t first_char = 0;     // the first pixel of the last string
  bool awaiting_first = true;  // no code read since the start or a clear code
};

// The decoder of one load. The loader takes the table's block (table), sets
// pending to 0, then calls SetUp once with the input at the first sub-block,
// DecodeRow for each row and WriteBack at the end.
struct Decoder {
  platform::FarPtr table;
  uint16_t pending = 0;  // pixels of the last string still on the Stack, for the next row

  void SetUp();
  RowResult DecodeRow(uint16_t width);
  // The row DecodeRow filled last.
  const uint8_t* Row() const { return rows[current_row].data(); }
  void WriteBack() const;

 private:
  BitReader bits;
  CodeState codes;
  SubBlock block{};  // the current data sub-block
  // RowBuffer, twice: see DecodeRow. Each has room for an inline copy that
  // starts near the end of the line.
  std::array<std::array<uint8_t, kRowBufferSize + kInlinePixels>, 2> rows{};
  int current_row = 0;
  std::array<uint8_t, kLzwTableEntries> stack{};  // the string being emitted, last pixel first
  std::array<uint16_t, kLzwTableEntries> prefix{};
  std::array<uint8_t, kLzwTableEntries> suffix{};
  std::array<uint16_t, kLzwTableEntries> length{};  // see KnownLength
  std::array<std::array<uint8_t, kInlinePixels>, kLzwTableEntries> strings{};

  platform::FarPtr Prefix(uint16_t code) const;
  platform::FarPtr Suffix(uint16_t code) const;
  uint16_t KnownLength(uint16_t code, uint16_t next) const;
  void CopyString(uint16_t code, uint8_t* at) const;
  void PopPixels(uint8_t* row, uint16_t top, uint16_t k, uint16_t x) const;
  void ReadTable();
};

}  // namespace gif_lzw
