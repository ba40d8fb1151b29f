#include "platform/runtime/short_string.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace platform::runtime {
namespace {

TEST(ShortString, KeepsAtMost255Characters) {
  struct Case {
    size_t length;
    size_t kept;
  } cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {1000, 255}};
  for (const Case& c : cases) {
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    const ShortString s(text);
    EXPECT_EQ(s.size(), c.kept) << "from " << c.length;
    EXPECT_EQ(s.bytes()[0], c.kept) << "length byte, from " << c.length;
    EXPECT_EQ(s.view(), std::string_view(text).substr(0, c.kept)) << "from " << c.length;
  }
}

TEST(ShortString, CountedFormIsLengthThenCharacters) {
  const ShortString s = "DEMO.GIF";
  EXPECT_EQ(s.bytes()[0], 8);
  EXPECT_EQ(s.bytes()[1], 'D');
  EXPECT_EQ(s.bytes()[8], 'F');
  EXPECT_EQ(s[0], 'D');
  EXPECT_EQ(s[7], 'F');
}

TEST(ShortString, ConcatenationTruncatesAt255) {
  struct Case {
    size_t left, right, total;
  } cases[] = {{0, 0, 0}, {3, 4, 7}, {200, 55, 255}, {200, 100, 255}, {255, 1, 255}};
  for (const Case& c : cases) {
    const ShortString a(std::string(c.left, 'x'));
    const ShortString b(std::string(c.right, 'y'));
    const ShortString joined = a + b;
    EXPECT_EQ(joined.size(), c.total) << c.left << " + " << c.right;
    if (c.total > c.left) {
      EXPECT_EQ(joined[c.left], 'y') << c.left << " + " << c.right;
    }
    if (c.left > 0) {
      EXPECT_EQ(joined[c.left - 1], 'x') << c.left << " + " << c.right;
    }
  }
  ShortString s = "Mode ";
  s += '3';
  s += ShortString(": ") + "320x" + "400";
  EXPECT_EQ(s, "Mode 3: 320x400");
}

TEST(ShortString, DecimalTextHasNoLeadingBlanks) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {65535, "65535"},
      {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace platform::runtime
