// Counted strings of up to 255 characters: a length byte and the characters,
// the form file names and messages take on the emulated PC. Longer text is
// cut at 255 characters wherever a string is made or grown.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::runtime {

class ShortString {
 public:
  static constexpr size_t kMaxLength = 255;

  constexpr ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: reads like a literal
  ShortString(const char* text) : ShortString(std::string_view(text)) {}         // NOLINT
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT

  size_t size() const { return bytes_[0]; }
  bool empty() const { return bytes_[0] == 0; }
  // Characters from index 0; the length byte is reached through bytes().
  char operator[](size_t index) const { return static_cast<char>(bytes_[index + 1]); }
  char& operator[](size_t index) { return reinterpret_cast<char&>(bytes_[index + 1]); }
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + 1), size());
  }
  // The counted form as it lies in memory: length, then up to 255 characters.
  const std::array<uint8_t, kMaxLength + 1>& bytes() const { return bytes_; }

  ShortString& operator+=(std::string_view text) {
    const size_t n = std::min(text.size(), kMaxLength - size());
    std::memcpy(bytes_.data() + 1 + size(), text.data(), n);
    bytes_[0] = static_cast<uint8_t>(size() + n);
    return *this;
  }
  ShortString& operator+=(const ShortString& other) { return *this += other.view(); }
  ShortString& operator+=(char c) { return *this += std::string_view(&c, 1); }

  friend ShortString operator+(ShortString left, std::string_view right) { return left += right; }
  friend ShortString operator+(ShortString left, const ShortString& right) {
    return left += right.view();
  }
  friend ShortString operator+(ShortString left, const char* right) {
    return left += std::string_view(right);
  }
  friend ShortString operator+(ShortString left, char right) { return left += right; }
  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortString& a, const char* b) {
    return a.view() == std::string_view(b);
  }

 private:
  void Assign(std::string_view text) {
    const size_t n = std::min(text.size(), kMaxLength);
    bytes_[0] = static_cast<uint8_t>(n);
    std::memcpy(bytes_.data() + 1, text.data(), n);
  }

  std::array<uint8_t, kMaxLength + 1> bytes_{};
};

// Decimal digits of a number, a minus sign when negative, no leading blanks.
ShortString DecimalText(int64_t value);

}  // namespace platform::runtime
