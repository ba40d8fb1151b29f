/*
 * Compresses palette indices into GIF image data by growing a table of strings already seen and
 * emitting the code of the longest match. Encode sets up the output pointer and bit state, PutCode
 * packs codes low bit first into sub-blocks, and FlushBits writes what remains.
 */
#include "platform/frontend/gif_lzw_encoder.h"

namespace platform::frontend {

void GifLzwEncoder::ResetTable() { keys_.fill(kEmpty); }

// At most 7 bits wait from the last call, so a 12-bit code fits the buffer. With 7 waiting, a
// 9-bit code makes 16 bits and two bytes leave.
void GifLzwEncoder::PutCode(uint32_t code) {
  bit_buffer_ |= code << bit_count_;
  bit_count_ += code_size_;
  while (bit_count_ >= 8) {
    block_[block_size_++] = static_cast<uint8_t>(bit_buffer_);
    bit_buffer_ >>= 8;
    bit_count_ -= 8;
    if (block_size_ == 255) {
      out_->push_back(255);
      out_->insert(out_->end(), block_, block_ + 255);
      block_size_ = 0;
    }
  }
}

void GifLzwEncoder::FlushBits() {
  if (bit_count_ > 0) {
    // PutCode sends a block as soon as it is full, so there is room for this partial byte.
    block_[block_size_++] = static_cast<uint8_t>(bit_buffer_);
    bit_buffer_ = 0;
    bit_count_ = 0;
  }
  if (block_size_ > 0) {
    out_->push_back(static_cast<uint8_t>(block_size_));
    out_->insert(out_->end(), block_, block_ + block_size_);
    block_size_ = 0;
  }
  out_->push_back(0);  // block terminator
}

void GifLzwEncoder::Encode(std::span<const uint8_t> indices, int min_code_size,
                           std::vector<uint8_t>& out) {
  out_ = &out;
  out.push_back(static_cast<uint8_t>(min_code_size));
  const uint32_t clear = 1u << min_code_size;
  const uint32_t end = clear + 1;
  block_size_ = 0;
  bit_buffer_ = 0;
  bit_count_ = 0;
  code_size_ = min_code_size + 1;
  uint32_t next_code = end + 1;
  ResetTable();
  PutCode(clear);
  if (indices.empty()) {
    PutCode(end);
    FlushBits();
    return;
  }
  uint32_t prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const uint8_t byte = indices[i];
    // A prefix is below 4095, so the key stays within 20 bits and cannot equal kEmpty.
    const uint32_t key = prefix << 8 | byte;
    uint32_t slot = key % kTableSize;
    // The table has more slots than there are codes, so the search always meets a match or an
    // empty slot.
    while (keys_[slot] != kEmpty && keys_[slot] != key) {
      slot = slot + 1 == kTableSize ? 0 : slot + 1;
    }
    if (keys_[slot] == key) {
      prefix = codes_[slot];
      continue;
    }
    PutCode(prefix);
    if (next_code < kMaxCodes) {
      // The decoder's table grows one step behind: the code size goes up when
      // the code just added needs the next bit.
      if (next_code == (1u << code_size_)) ++code_size_;
      keys_[slot] = key;
      codes_[slot] = static_cast<uint16_t>(next_code++);
    } else {
      // A full table starts over, as decoders expect after a clear code.
      PutCode(clear);
      ResetTable();
      code_size_ = min_code_size + 1;
      next_code = end + 1;
    }
    prefix = byte;
  }
  PutCode(prefix);
  PutCode(end);
  FlushBits();
}

}  // namespace platform::frontend
