#include "platform/runtime/short_string.h"

#include <charconv>

namespace platform::runtime {

ShortString DecimalText(int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return ShortString(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

}  // namespace platform::runtime
