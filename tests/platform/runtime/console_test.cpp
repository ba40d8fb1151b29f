#include "platform/runtime/console.h"

#include <gtest/gtest.h>

#include "fake_pc.h"

namespace platform::runtime {
namespace {

TEST(Console, WritesThroughTheTeletypeAndToStdout) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, RuntimeSettings{});
  ::testing::internal::CaptureStdout();
  Write("Is this a 512K card? ");
  Write('Y');
  WriteLn();
  WriteLn("Mode ", 3, ": ", 320, 'x', 400L);
  Write(ShortString("done"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Is this a 512K card? Y\nMode 3: 320x400\ndone");
  EXPECT_EQ(pc.ScreenText(), "Is this a 512K card? Y\r\nMode 3: 320x400\r\ndone");
}

TEST(Console, NumbersAreDecimalWithoutBlanks) {
  struct Case {
    const char* what;
    void (*write)();
    const char* text;
  } cases[] = {
      {"int", [] { Write(42); }, "42"},
      {"negative", [] { Write(-17); }, "-17"},
      {"long", [] { Write(2147483647L); }, "2147483647"},
      {"unsigned 16", [] { Write(uint16_t{65535}); }, "65535"},
      {"unsigned 32", [] { Write(uint32_t{4294967295u}); }, "4294967295"},
      {"byte is a number", [] { Write(uint8_t{65}); }, "65"},
      {"char is a character", [] { Write('A'); }, "A"},
      {"zero", [] { Write(0); }, "0"},
  };
  for (const Case& c : cases) {
    Machine m;
    testing::FakePc pc(m);
    Runtime rt(m, RuntimeSettings{});
    ::testing::internal::CaptureStdout();
    c.write();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text) << c.what;
    EXPECT_EQ(pc.ScreenText(), c.text) << c.what;
  }
}

TEST(Console, TeletypeGoesToTheActivePage) {
  Machine m;
  testing::FakePc pc(m);
  RuntimeSettings s;
  s.mirror_stdout = false;
  Runtime rt(m, s);
  m.memory().Write(0x462, 2);  // BIOS data area: page 2 on display
  Write("ab");
  ASSERT_EQ(pc.teletype.size(), 2u);
  EXPECT_EQ(pc.teletype[0].page, 2);
  EXPECT_EQ(pc.teletype[1].character, 'b');
}

TEST(Console, MirrorCanBeTurnedOff) {
  Machine m;
  testing::FakePc pc(m);
  RuntimeSettings s;
  s.mirror_stdout = false;
  Runtime rt(m, s);
  ::testing::internal::CaptureStdout();
  WriteLn("quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(pc.ScreenText(), "quiet\r\n");
}

TEST(Console, UpCaseChangesOnlyLetters) {
  struct Case {
    char in, out;
  } cases[] = {
      {'a', 'A'},   {'z', 'Z'},
      {'m', 'M'},   {'A', 'A'},
      {'Z', 'Z'},   {'0', '0'},
      {'`', '`'},   {'{', '{'},
      {'@', '@'},   {' ', ' '},
      {'\0', '\0'}, {static_cast<char>(0x84), static_cast<char>(0x84)}};  // CP437 a-umlaut stays
  for (const Case& c : cases) EXPECT_EQ(UpCase(c.in), c.out) << "char " << int(c.in);
}

}  // namespace
}  // namespace platform::runtime
