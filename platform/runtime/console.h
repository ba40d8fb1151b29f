// Console output: characters go through the video BIOS teletype (int 10h
// AH=0Eh) onto the screen at its cursor, on the active display page, and the
// same text is mirrored to the host's stdout as it is written. A line end is
// CR LF on the screen and '\n' on stdout. Numbers are written in decimal
// without leading blanks; bytes (uint8_t) count as numbers, char as a character.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

#include "platform/runtime/short_string.h"

namespace platform::runtime {

void Write(std::string_view text);
void Write(const char* text);
void Write(const ShortString& text);
void Write(char c);
void WriteNumber(int64_t value);
template <std::integral T>
requires(!std::same_as<T, char> && !std::same_as<T, bool>) void Write(T value) {
  WriteNumber(static_cast<int64_t>(value));
}
void WriteLn();
template <typename... Values>
requires(sizeof...(Values) > 0) void WriteLn(const Values&... values) {
  (Write(values), ...);
  WriteLn();
}

// "a" to "z" become "A" to "Z"; every other character is returned unchanged.
constexpr char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace platform::runtime
