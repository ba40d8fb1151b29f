// The LZW compression of GIF image data (variable-length codes of up to 12
// bits, clear code, end code), packed into the format's sub-blocks of up to 255
// bytes. The code table is reused between images, so that encoding allocates
// nothing once the output buffer has grown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::frontend {

class GifLzwEncoder {
 public:
  // Appends the minimum code size byte, the data sub-blocks and the block
  // terminator for `indices` (each below 1 << min_code_size) to `out`.
  // min_code_size is 2 to 8.
  void Encode(std::span<const uint8_t> indices, int min_code_size, std::vector<uint8_t>& out);

 private:
  // 12-bit codes; the table starts over before the last one is used, as
  // giflib's own encoder does, which every decoder accepts.
  static constexpr uint32_t kMaxCodes = 4095;
  // Open addressing on (prefix, byte); a prime well above the code count keeps
  // probe chains short.
  static constexpr uint32_t kTableSize = 5003;
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;

  void ResetTable();
  void PutCode(uint32_t code);
  void FlushBits();

  std::array<uint32_t, kTableSize> keys_{};
  std::array<uint16_t, kTableSize> codes_{};
  std::vector<uint8_t>* out_ = nullptr;
  uint8_t block_[255] = {};
  int block_size_ = 0;
  uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
  int code_size_ = 0;
};

}  // namespace platform::frontend
