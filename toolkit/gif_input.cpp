#include "toolkit/gif_input.h"

#include "platform/core/bus.h"
#include "platform/core/registers.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "toolkit/memory.h"

using platform::FarPtr;
using platform::Intr;
using platform::ReadMem8;
using platform::Registers;
using platform::runtime::FreeMem;
using platform::runtime::ShortString;

uint16_t InputBufferSize = kInputBufferBytes;
int16_t InputError = 0;
namespace gif_input {
Fault failure = Fault::kNone;
uint16_t dos_error = 0;
}  // namespace gif_input

namespace {

constexpr uint8_t kDos = 0x21;
constexpr uint8_t kSeekFromStart = 0;
constexpr uint8_t kSeekFromEnd = 2;

// The one open input file and its window.
uint16_t input_handle = 0;
bool input_open = false;
FarPtr input_buffer;  // as AlignedGetMem gave it; nil when the heap was low
FarPtr read_pointer;  // the buffer's paragraph, offset = index of the next byte
int32_t window_start = 0;
int32_t file_size = 0;

// Keeps the first failure's cause; plain host stores.
void Note(gif_input::Fault fault, uint16_t error = 0) {
  if (gif_input::failure != gif_input::Fault::kNone) return;
  gif_input::failure = fault;
  gif_input::dos_error = error;
}

bool DosSeek(int32_t pos, uint8_t method, int32_t& result) {
  Registers regs;
  regs.ax = static_cast<uint16_t>(0x4200 | method);
  regs.bx = input_handle;
  regs.cx = static_cast<uint16_t>(static_cast<uint32_t>(pos) >> 16);
  regs.dx = static_cast<uint16_t>(pos);
  Intr(kDos, regs);
  result = static_cast<int32_t>((static_cast<uint32_t>(regs.dx) << 16) | regs.ax);
  if (regs.carry()) Note(gif_input::Fault::kReadFailed, regs.ax);
  return !regs.carry();
}

void FillInput(int32_t Pos) {
  if (InputError != 0) return;
  if (Pos >= file_size) Pos = file_size - 1;  // the window starts at the last byte
  int32_t ignored;
  if (!DosSeek(Pos, kSeekFromStart, ignored)) {
    InputError = -1;
  } else {
    Registers regs;
    regs.ax = 0x3F00;
    regs.bx = input_handle;
    regs.cx = InputBufferSize;
    regs.ds = read_pointer.seg;
    regs.dx = 0;
    Intr(kDos, regs);
    if (regs.carry()) {  // a short read near the end is no failure
      InputError = -1;
      Note(gif_input::Fault::kReadFailed, regs.ax);
    }
  }
  read_pointer.ofs = static_cast<uint16_t>(read_pointer.ofs - (Pos - window_start));
  window_start = Pos;
}

int32_t NextPosition() { return window_start + read_pointer.ofs; }

// Copies Count bytes from the read position on, moving the window whenever
// the copy reaches the buffer's end. The caller has checked that the file holds them.
void CopyOut(uint8_t* to, uint16_t Count) {
  while (Count != 0) {
    uint16_t chunk = static_cast<uint16_t>(InputBufferSize - read_pointer.ofs);
    if (chunk > Count) chunk = Count;
    platform::ReadMemBlock(read_pointer, to, chunk);
    to += chunk;
    read_pointer.ofs = static_cast<uint16_t>(read_pointer.ofs + chunk);
    Count = static_cast<uint16_t>(Count - chunk);
    if (read_pointer.ofs >= InputBufferSize) FillInput(NextPosition());
  }
}

}  // namespace

void OpenInput(const ShortString& Name) {
  InputError = 0;
  gif_input::failure = gif_input::Fault::kNone;
  gif_input::dos_error = 0;
  input_open = false;
  const FarPtr asciiz = platform::runtime::PutAsciiz(Name.view());
  Registers regs;
  regs.ax = 0x3D40;  // open for reading, deny none
  regs.ds = asciiz.seg;
  regs.dx = asciiz.ofs;
  Intr(kDos, regs);
  if (regs.carry()) {
    InputError = -1;
    Note(gif_input::Fault::kOpenFailed, regs.ax);
  } else {
    input_handle = regs.ax;
    input_open = true;
    if (!DosSeek(0, kSeekFromEnd, file_size)) InputError = -1;
    if (file_size == 0) Note(gif_input::Fault::kEmptyFile);
  }
  input_buffer = AlignedGetMem(InputBufferSize);
  // A heap too low for the buffer reads as a failed open: nothing is filled or freed.
  if (input_buffer.null()) {
    InputError = -1;
    Note(gif_input::Fault::kNoBuffer);
  }
  read_pointer = FarPtr{static_cast<uint16_t>(input_buffer.seg + (input_buffer.ofs + 15) / 16), 0};
  window_start = 0;
  FillInput(0);
  read_pointer.ofs = 0;
}

uint8_t ReadInputByte() {
  if (InputError != 0) return 0;
  const uint8_t value = ReadMem8(read_pointer);
  ++read_pointer.ofs;
  if (read_pointer.ofs >= InputBufferSize) FillInput(NextPosition());
  if (NextPosition() >= file_size) {  // the last byte was delivered
    InputError = -1;
    Note(gif_input::Fault::kEndOfFile);
  }
  return value;
}

// A block that would take the file's last byte, or go past it, is not
// delivered at all: Dest keeps what it held, the position and InputError stay.
// The loader's header fields and colour table always lie before the end of a
// whole file; its data sub-blocks, which may be cut short, use ReadInputUpTo.
void ReadInputBlock(void* Dest, uint16_t Count) {
  if (InputError != 0) return;
  if (NextPosition() + Count >= file_size) {
    Note(gif_input::Fault::kEndOfFile);
    return;
  }
  CopyOut(static_cast<uint8_t*>(Dest), Count);
}

uint16_t ReadInputUpTo(void* Dest, uint16_t Count) {
  if (InputError != 0) return 0;
  const int32_t left = file_size - NextPosition();
  if (left <= Count) {
    // The end of the file comes within the block: what is left, then the flag.
    const auto n = static_cast<uint16_t>(left > 0 ? left : 0);
    CopyOut(static_cast<uint8_t*>(Dest), n);
    InputError = -1;
    Note(gif_input::Fault::kEndOfFile);
    return n;
  }
  CopyOut(static_cast<uint8_t*>(Dest), Count);
  return Count;
}

void SeekInput(int32_t Pos) {
  if (InputError != 0) return;
  if (window_start <= Pos && Pos < window_start + InputBufferSize) {
    read_pointer.ofs = static_cast<uint16_t>(Pos - window_start);
    return;
  }
  FillInput(Pos);
  read_pointer.ofs = 0;
}

void CloseInput() {
  if (input_open) {
    Registers regs;
    regs.ax = 0x3E00;
    regs.bx = input_handle;
    Intr(kDos, regs);
    input_open = false;
  }
  if (!input_buffer.null()) FreeMem(input_buffer, InputBufferSize);
  input_buffer = FarPtr{};
}
