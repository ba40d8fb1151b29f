// A buffer on the program's stack in emulated memory, for what a DOS program
// keeps in a local variable and hands to the BIOS or DOS by address (the
// 64-byte state buffer of int 10h 1Bh, say). Freed when it goes out of scope;
// buffers nest as stack frames do, interrupt handlers included.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"

namespace platform::runtime {

inline constexpr int kStackOverflowError = 202;

class StackBuffer {
 public:
  // Takes `size` bytes (rounded up to a word); stack overflow is run-time error 202.
  explicit StackBuffer(uint16_t size);
  ~StackBuffer();
  StackBuffer(const StackBuffer&) = delete;
  StackBuffer& operator=(const StackBuffer&) = delete;

  FarPtr ptr() const { return ptr_; }

 private:
  FarPtr ptr_;
  uint16_t taken_;
};

}  // namespace platform::runtime
