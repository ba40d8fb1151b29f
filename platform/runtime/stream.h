// A buffered read stream on a named file, through DOS (int 21h 3Dh, 42h, 3Fh,
// 3Eh). Its buffer is a heap block of the size the caller chooses; the stream
// reads whole buffers from the disk and serves reads and seeks from it.
//
// Status is 0 while everything has worked and sticks once it is not: every
// later read then fills its destination with zeros, and seeks do nothing. A
// read the file cannot satisfy in full fails the same way, fills the whole
// destination with zeros and leaves the position where it was.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/runtime/short_string.h"

namespace platform::runtime {

inline constexpr uint16_t kStreamReadError = 0xFFFD;  // read or seek failed, or end of file
inline constexpr uint16_t kStreamOpenError = 0xFFFE;  // the file could not be opened

class Stream {
 public:
  // Takes the buffer from the heap (the program ends with error 203 when the
  // heap cannot give it), then opens the file read-only.
  void Open(const ShortString& name, uint16_t buffer_size);
  // The next `count` bytes into emulated memory, offsets wrapping inside the
  // destination's segment as the CPU's do.
  void Read(FarPtr destination, uint16_t count);
  // The same into a host buffer (headers the caller looks at directly).
  void Read(void* host_destination, uint16_t count);
  void Seek(uint32_t position);
  uint32_t Position() const { return window_start_ + index_; }
  // The file's length, taken at open.
  uint32_t Size() const { return size_; }
  uint16_t status() const { return status_; }
  // DOS's error code when the open failed (2: no such file), else 0.
  uint16_t open_error() const { return open_error_; }
  // Closes the file and gives the buffer back; harmless when already done.
  void Done();

 private:
  template <typename Copy, typename Zero>
  void ReadWith(uint16_t count, Copy copy, Zero zero);
  bool Fill(uint32_t position);
  void MoveTo(uint32_t position);

  uint16_t handle_ = 0;
  bool open_ = false;
  FarPtr buffer_{};
  uint16_t buffer_size_ = 0;
  bool has_buffer_ = false;
  uint32_t capacity_ = 0;      // what one disk read may bring: the buffer, within its segment
  uint32_t window_start_ = 0;  // file position of the buffer's first byte
  uint32_t window_count_ = 0;  // bytes of the file the buffer holds
  uint32_t index_ = 0;         // next byte to deliver, in the buffer
  uint32_t dos_position_ = 0;  // where DOS's file pointer stands
  uint32_t size_ = 0;
  uint16_t status_ = 0;
  uint16_t open_error_ = 0;
};

}  // namespace platform::runtime
