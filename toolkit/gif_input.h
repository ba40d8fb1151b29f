// The gif unit's buffered input: one file at a time, read through a window of
// InputBufferSize bytes onto it. OpenInput, ReadInputByte, ReadInputBlock,
// SeekInput, CloseInput and InputError are declared with the unit in gif.h.
#pragma once

#include <cstdint>

#include "toolkit/gif.h"

// The window's size: the heap block OpenInput takes and the byte count of
// every disk read. InputBufferSize starts with this value.
inline constexpr uint16_t kInputBufferBytes = 64000;

// Copies the next Count bytes to Dest, or as many as the file still holds when
// it ends first, and advances past them; returns how many were copied. As with
// ReadInputByte, delivering the file's last byte sets InputError; once it is
// set nothing is copied.
uint16_t ReadInputUpTo(void* Dest, uint16_t Count);

namespace gif_input {

// Why InputError was set: the first failure since OpenInput. kEndOfFile also
// tells of a ReadInputBlock refused at the end, which leaves InputError alone.
enum class Fault : uint8_t { kNone, kOpenFailed, kNoBuffer, kEmptyFile, kReadFailed, kEndOfFile };
extern Fault failure;
// DOS's error code when the open, a seek or a read failed; 0 otherwise.
extern uint16_t dos_error;

}  // namespace gif_input
