#include "platform/runtime/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

constexpr uint8_t kDos = 0x21;

// Stores `count` bytes from a host buffer into emulated memory at `to`.
void StoreBytes(FarPtr to, const uint8_t* from, uint32_t count) {
  const auto span = Machine::Current().memory().ConventionalSpan(to, count);
  if (!span.empty()) {
    std::memcpy(span.data(), from, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) WriteMem8(to + i, from[i]);
}

}  // namespace

void Stream::Open(const ShortString& name, uint16_t buffer_size) {
  *this = Stream{};
  GetMem(buffer_, buffer_size);
  buffer_size_ = buffer_size;
  has_buffer_ = buffer_size != 0;
  capacity_ = std::min<uint32_t>(buffer_size, 0x10000u - buffer_.ofs);

  const FarPtr asciiz = PutAsciiz(name.view());
  Registers regs;
  regs.ax = 0x3D40;  // open, read-only, deny none
  regs.ds = asciiz.seg;
  regs.dx = asciiz.ofs;
  Intr(kDos, regs);
  if (regs.carry()) {
    status_ = kStreamOpenError;
    open_error_ = regs.ax;
    return;
  }
  handle_ = regs.ax;
  open_ = true;

  regs = Registers{};
  regs.ax = 0x4202;  // to the end: DX:AX is the length
  regs.bx = handle_;
  Intr(kDos, regs);
  if (regs.carry()) {
    status_ = kStreamReadError;
    return;
  }
  size_ = (static_cast<uint32_t>(regs.dx) << 16) | regs.ax;
  dos_position_ = size_;
}

bool Stream::Fill(uint32_t position) {
  Registers regs;
  if (dos_position_ != position) {
    regs.ax = 0x4200;  // from the start: CX:DX
    regs.bx = handle_;
    regs.cx = static_cast<uint16_t>(position >> 16);
    regs.dx = static_cast<uint16_t>(position);
    Intr(kDos, regs);
    if (regs.carry()) return false;
    dos_position_ = position;
  }
  const auto wanted = static_cast<uint16_t>(std::min<uint32_t>(capacity_, 0xFFFF));
  regs = Registers{};
  regs.set_ah(0x3F);
  regs.bx = handle_;
  regs.cx = wanted;
  regs.ds = buffer_.seg;
  regs.dx = buffer_.ofs;
  Intr(kDos, regs);
  if (regs.carry()) return false;
  const uint32_t got = std::min(regs.ax, wanted);
  dos_position_ += got;
  window_start_ = position;
  window_count_ = got;
  index_ = 0;
  return got > 0;
}

void Stream::MoveTo(uint32_t position) {
  if (position >= window_start_ && position - window_start_ <= window_count_) {
    index_ = position - window_start_;
    return;
  }
  window_start_ = position;
  window_count_ = 0;
  index_ = 0;
}

template <typename Copy, typename Zero>
void Stream::ReadWith(uint16_t count, Copy copy, Zero zero) {
  if (count == 0) return;
  if (status_ != 0 || !open_) {
    if (status_ == 0) status_ = kStreamReadError;
    zero(count);
    return;
  }
  const uint32_t start = Position();
  uint32_t done = 0;
  while (done < count) {
    if (index_ >= window_count_ && !Fill(window_start_ + index_)) {
      status_ = kStreamReadError;
      MoveTo(start);
      zero(count);
      return;
    }
    const uint32_t n = std::min<uint32_t>(count - done, window_count_ - index_);
    copy(done, buffer_ + index_, n);
    index_ += n;
    done += n;
  }
}

void Stream::Read(FarPtr destination, uint16_t count) {
  ReadWith(
      count,
      [&](uint32_t done, FarPtr from, uint32_t n) {
        const auto source = Machine::Current().memory().ConventionalSpan(from, n);
        StoreBytes(destination + done, source.data(), n);
      },
      [&](uint32_t n) { FillMem8(destination, n, 0); });
}

void Stream::Read(void* host_destination, uint16_t count) {
  auto* out = static_cast<uint8_t*>(host_destination);
  ReadWith(
      count,
      [&](uint32_t done, FarPtr from, uint32_t n) {
        const auto source = Machine::Current().memory().ConventionalSpan(from, n);
        std::memcpy(out + done, source.data(), n);
      },
      [&](uint32_t n) { std::memset(out, 0, n); });
}

void Stream::Seek(uint32_t position) {
  if (status_ != 0) return;
  MoveTo(position);
}

void Stream::Done() {
  if (open_) {
    Registers regs;
    regs.set_ah(0x3E);
    regs.bx = handle_;
    Intr(kDos, regs);
    open_ = false;
  }
  if (has_buffer_) {
    FreeMem(buffer_, buffer_size_);
    has_buffer_ = false;
  }
}

}  // namespace platform::runtime
