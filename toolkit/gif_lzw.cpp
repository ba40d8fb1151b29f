#include "toolkit/gif_lzw.h"

#include <algorithm>
#include <cstring>

#include "platform/core/bus.h"
#include "toolkit/gif_input.h"

using platform::FarPtr;

namespace gif_lzw {

namespace {

constexpr uint16_t kFirstCodeSize = 9;
constexpr uint16_t kFirstMaxCode = 1u << kFirstCodeSize;
constexpr uint16_t kSuffixOffset = 2 * kLzwTableEntries;

// The next sub-block into block; false at one of size 0 or once the file has
// ended. One cut short by the end of the file gives the bytes it still has.
bool ReadSubBlock(BitReader& b, SubBlock& block) {
  const uint8_t size = ReadInputByte();
  b.block_len = 0;
  if (size == 0) return false;
  b.block_len = static_cast<uint8_t>(ReadInputUpTo(block.data(), size));
  b.block_pos = 1;
  return b.block_len != 0;
}

// Next byte of the data into b.bit_byte; false where the data ends.
[[gnu::always_inline]] inline bool FetchByte(BitReader& b, SubBlock& block) {
  if (b.block_pos > b.block_len && !ReadSubBlock(b, block)) return false;
  b.bit_byte = block[b.block_pos - 1];
  ++b.block_pos;
  return true;
}

// The next code: its low bits are what is left of the current byte, the rest
// come from one or two new bytes. kEndCode when the data ends first (the bits
// of the code begun are dropped, bits_left stays). It and FetchByte are
// inlined into DecodeRow's loop, so that the reader's state stays in registers.
[[gnu::always_inline]] inline uint16_t GetCode(BitReader& b, SubBlock& block, uint16_t size,
                                               uint16_t max) {
  uint16_t code = b.bit_byte;
  uint16_t n = b.bits_left;  // bits of the code in hand
  if (!FetchByte(b, block)) return kEndCode;
  if (size - n > 8) {
    code = static_cast<uint16_t>(code | (b.bit_byte << n));
    n = static_cast<uint16_t>(n + 8);
    if (!FetchByte(b, block)) return kEndCode;
  }
  code = static_cast<uint16_t>((code | (b.bit_byte << n)) & (max - 1));
  const auto taken = static_cast<uint8_t>(size - n);  // bits of the last byte used
  b.bits_left = static_cast<uint8_t>(8 - taken);
  b.bit_byte = static_cast<uint8_t>(b.bit_byte >> taken);
  return code;
}

}  // namespace

FarPtr Decoder::Prefix(uint16_t code) const { return table + 2u * code; }
FarPtr Decoder::Suffix(uint16_t code) const { return table + kSuffixOffset + code; }

// Copies k pixels from the top of the Stack (index top - 1 first) to the row.
void Decoder::PopPixels(uint8_t* row, uint16_t top, uint16_t k, uint16_t x) const {
  for (uint16_t i = 0; i < k; ++i) {
    row[x + i] = stack[top - 1 - i];
  }
}

// Fast path: the pixel count of a code's string when its chain is known to be
// sound, 0 when it must be walked with checks. A code entered since the last
// clear, from a prefix that was itself sound, runs down through smaller codes
// entered since then to a pixel, so neither a loop nor a stale entry can be
// met. Codes below the first free one count 1 (SetUp).
uint16_t Decoder::KnownLength(uint16_t code, uint16_t next) const {
  return code < next ? length[code] : 0;
}

// Fast path for a sound string that fits the row: its first kInlinePixels
// pixels, kept with the code when it was entered, in one copy (which may run
// up to kInlinePixels - 1 bytes past the string: DecodeRow makes up for that),
// the rest from the chain, last pixel first, with no checks.
void Decoder::CopyString(uint16_t code, uint8_t* at) const {
  std::memcpy(at, strings[code].data(), kInlinePixels);
  uint16_t n = length[code];
  if (n <= kInlinePixels) return;
  uint8_t* out = at + n - 1;
  for (; n > kInlinePixels; --n) {
    *out-- = suffix[code];
    code = prefix[code];
  }
}

// The row alternates between two buffers. Positions the row does not reach
// (it ended early) take the previous row's pixels, which is what a single
// RowBuffer would still hold there; the same copy undoes whatever an inline
// copy wrote past the last string.
RowResult Decoder::DecodeRow(uint16_t width) {
  current_row ^= 1;
  uint8_t* const row = rows[current_row].data();
  uint16_t x = 0;
  if (pending != 0) {
    const uint16_t k = std::min(pending, width);
    PopPixels(row, pending, k, 0);
    x = k;
    pending = static_cast<uint16_t>(pending - k);
  }
  // The state in locals while the row is decoded: the row's byte stores would
  // otherwise oblige every field to be reloaded after each one.
  BitReader b = bits;
  uint16_t size = codes.code_size;
  uint16_t max = codes.max_code;
  uint16_t next = codes.next_code;
  uint16_t old = codes.old_code;
  uint16_t first = codes.first_char;
  bool fresh = codes.awaiting_first;
  RowEnd end = RowEnd::kFull;
  while (x < width) {
    const uint16_t code = GetCode(b, block, size, max);
    if (code == kEndCode) {
      end = RowEnd::kEndOfData;
      break;
    }
    if (code == kClearCode || fresh) {
      // The first code after a clear stands for one pixel and defines nothing.
      uint16_t single = code;
      if (code == kClearCode) {
        size = kFirstCodeSize;
        next = kFirstFreeCode;
        max = kFirstMaxCode;
        do {
          single = GetCode(b, block, size, max);
        } while (single == kClearCode);
      }
      fresh = false;
      old = single;
      first = single;
      if (single == kEndCode) {
        end = RowEnd::kEndOfData;
        break;
      }
      row[x++] = static_cast<uint8_t>(single);
      continue;
    }
    if (code > next) {
      end = RowEnd::kBadCode;
      break;
    }
    // The code being defined right now (KwKwK) is OldCode's string and its first pixel.
    const bool being_defined = code == next;
    const uint16_t room = static_cast<uint16_t>(width - x);
    const uint16_t source = being_defined ? old : code;
    const uint16_t known = KnownLength(source, next);
    uint16_t head;  // the string's first pixel
    if (known != 0 && known + being_defined <= room) {
      CopyString(source, &row[x]);
      if (being_defined) row[x + known] = static_cast<uint8_t>(first);
      head = strings[source][0];
      x = static_cast<uint16_t>(x + known + being_defined);
    } else {
      uint16_t n = 0;
      uint16_t c = code;
      if (being_defined) {
        stack[0] = static_cast<uint8_t>(first);
        n = 1;
        c = old;
      }
      // Chains are bounded by the Stack and by the table, whatever the data left in it.
      bool unbounded = false;
      while (c > kEndCode) {
        if (c >= kLzwTableEntries || n >= kLzwTableEntries - 1) {
          unbounded = true;
          break;
        }
        stack[n] = suffix[c];
        ++n;
        c = prefix[c];
      }
      if (unbounded) {
        end = RowEnd::kBadCode;
        break;
      }
      stack[n] = static_cast<uint8_t>(c);
      ++n;
      head = c;
      const uint16_t k = std::min(n, room);
      PopPixels(row, n, k, x);
      x = static_cast<uint16_t>(x + k);
      pending = static_cast<uint16_t>(n - k);
    }
    first = head;
    // A full table (no clear code in time) takes no more entries.
    if (next < kLzwTableEntries) {
      suffix[next] = static_cast<uint8_t>(head);
      prefix[next] = old;
      const uint16_t prefix_length = KnownLength(old, next);
      length[next] = prefix_length == 0 ? 0 : static_cast<uint16_t>(prefix_length + 1);
      if (prefix_length != 0) {
        strings[next] = strings[old];
        if (prefix_length < kInlinePixels) {
          strings[next][prefix_length] = static_cast<uint8_t>(head);
        }
      }
      ++next;
      if (next == max && size < kMaxCodeSize) {
        ++size;
        max = static_cast<uint16_t>(max * 2);
      }
    }
    old = code;
  }
  if (x < width) std::memcpy(row + x, rows[current_row ^ 1].data() + x, width - x);
  bits = b;
  codes = CodeState{size, next, max, old, first, fresh};
  return RowResult{x, end};
}

// Fast path: the table's Prefix and Suffix live in host arrays during the
// load, read from the block once here and written back once (WriteBack), so
// chains and new entries cost no bus cycles. Sound because nothing else looks
// at the block while the picture is decoded.
void Decoder::ReadTable() {
  std::array<uint8_t, 2 * kLzwTableEntries> prefix_bytes;
  platform::ReadMemBlock(Prefix(0), prefix_bytes.data(), prefix_bytes.size());
  for (uint16_t i = 0; i < kLzwTableEntries; ++i) {
    prefix[i] = static_cast<uint16_t>(prefix_bytes[2 * i] | (prefix_bytes[2 * i + 1] << 8));
  }
  platform::ReadMemBlock(Suffix(0), suffix.data(), suffix.size());
  // The first 259 entries set up; the rest is as the heap left it.
  for (uint16_t i = 0; i <= kFirstFreeCode; ++i) {
    suffix[i] = static_cast<uint8_t>(i);
    prefix[i] = 0;
  }
}

// The block as it would be had every entry gone into it when it was made.
void Decoder::WriteBack() const {
  std::array<uint8_t, 2 * kLzwTableEntries> prefix_bytes;
  for (uint16_t i = 0; i < kLzwTableEntries; ++i) {
    prefix_bytes[2 * i] = static_cast<uint8_t>(prefix[i]);
    prefix_bytes[2 * i + 1] = static_cast<uint8_t>(prefix[i] >> 8);
  }
  platform::WriteMemBlock(Prefix(0), prefix_bytes.data(), prefix_bytes.size());
  platform::WriteMemBlock(Suffix(0), suffix.data(), suffix.size());
}

void Decoder::SetUp() {
  bits = BitReader{};  // so that the first code reads a sub-block at once
  codes = CodeState{};
  ReadTable();
  std::fill(length.begin(), length.begin() + kFirstFreeCode, uint16_t{1});
  for (uint16_t i = 0; i < kFirstFreeCode; ++i) strings[i][0] = static_cast<uint8_t>(i);
}

}  // namespace gif_lzw
