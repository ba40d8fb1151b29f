#include "platform/bios/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"

namespace platform::bios {
namespace {

struct KeyboardFixture : ::testing::Test {
  Machine m;
  KeyboardController controller{m};
  Keyboard keyboard{m, controller};

  // Lets the keyboard's bytes arrive, as a program that idles would.
  void Settle() {
    while (keyboard.bytes_in_flight() > 0) {
      if (m.scheduler().next_due() == kNever) {
        m.SafePoint(kNsPerMs);
      } else {
        m.Hlt();
      }
    }
  }
  void Type(std::string_view name) {
    const auto key = KeyFromName(name);
    ASSERT_TRUE(key) << name;
    keyboard.Type(*key);
    Settle();
  }
  uint16_t Int16(uint8_t function, bool* zero = nullptr) {
    Registers r;
    r.set_ah(function);
    Intr(0x16, r);
    if (zero) *zero = r.zero();
    return r.ax;
  }
  uint16_t Peek16(uint32_t at) {
    return static_cast<uint16_t>(m.memory().Peek(at) | m.memory().Peek(at + 1) << 8);
  }
};

TEST(Keys, NamesGiveScanCodeAndCharacter) {
  struct Case {
    const char* name;
    uint16_t word;  // scan code << 8 | character, from the IBM keyboard tables
  };
  const Case cases[] = {
      {"a", 0x1E61},        {"A", 0x1E41},         {"z", 0x2C7A},        {"0", 0x0B30},
      {"1", 0x0231},        {"!", 0x0221},         {"-", 0x0C2D},        {"?", 0x353F},
      {"Escape", 0x011B},   {"Enter", 0x1C0D},     {"Space", 0x3920},    {"Backspace", 0x0E08},
      {"Tab", 0x0F09},      {"F1", 0x3B00},        {"F10", 0x4400},      {"Up", 0x4800},
      {"Down", 0x5000},     {"Left", 0x4B00},      {"Right", 0x4D00},    {"Home", 0x4700},
      {"End", 0x4F00},      {"PageUp", 0x4900},    {"PageDown", 0x5100}, {"Insert", 0x5200},
      {"Delete", 0x5300},   {"Ctrl+C", 0x2E03},    {"Alt+X", 0x2D00},    {"Shift+Tab", 0x0F00},
      {"Shift+F1", 0x5400}, {"Ctrl+Left", 0x7300}, {"Alt+1", 0x7800},
  };
  for (const Case& c : cases) {
    const auto key = KeyFromName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->word(), c.word) << c.name;
  }
  for (const char* bad : {"", "Esc", "F13", "Ctrl+", "ab", "Hyper+A"}) {
    EXPECT_FALSE(KeyFromName(bad)) << bad;
  }
}

TEST_F(KeyboardFixture, KeysComeOutInTheOrderTyped) {
  for (const char* k : {"h", "I", "!", "Enter"}) Type(k);
  EXPECT_EQ(Int16(0x00), 0x2368);
  EXPECT_EQ(Int16(0x00), 0x1749);
  EXPECT_EQ(Int16(0x00), 0x0221);
  EXPECT_EQ(Int16(0x00), 0x1C0D);
  EXPECT_TRUE(keyboard.buffer_empty());
  // The shift typed around I and ! is released again.
  EXPECT_EQ(Int16(0x02) & 0xFF, 0);
}

TEST_F(KeyboardFixture, BufferLivesInTheBiosDataArea) {
  EXPECT_EQ(Peek16(BdaLinear(kBdaBufferStart)), 0x001E);
  EXPECT_EQ(Peek16(BdaLinear(kBdaBufferEnd)), 0x003E);
  Type("a");
  EXPECT_EQ(Peek16(BdaLinear(kBdaBufferHead)), 0x001E);
  EXPECT_EQ(Peek16(BdaLinear(kBdaBufferTail)), 0x0020);
  EXPECT_EQ(Peek16(0x41E), 0x1E61);
}

TEST_F(KeyboardFixture, FullBufferKeepsFifteenKeysAndDropsTheRest) {
  const std::string letters = "abcdefghijklmnopqrst";  // 20 keys
  for (char c : letters) Type(std::string(1, c));
  std::string got;
  while (!keyboard.buffer_empty()) got.push_back(static_cast<char>(Int16(0x00) & 0xFF));
  EXPECT_EQ(got, "abcdefghijklmno");
  // After the wrap the buffer takes keys again, in order.
  for (const char* k : {"x", "y"}) Type(k);
  EXPECT_EQ(Int16(0x00), 0x2D78);
  EXPECT_EQ(Int16(0x00), 0x1579);
}

TEST_F(KeyboardFixture, ExtendedKeysByService) {
  struct Case {
    const char* name;
    uint16_t classic;   // int 16h 00h
    uint16_t enhanced;  // int 16h 10h
  };
  const Case cases[] = {
      {"Up", 0x4800, 0x48E0},         {"Delete", 0x5300, 0x53E0}, {"PageDown", 0x5100, 0x51E0},
      {"F1", 0x3B00, 0x3B00},         {"F10", 0x4400, 0x4400},    {"Shift+F2", 0x5500, 0x5500},
      {"Ctrl+Right", 0x7400, 0x74E0}, {"Alt+Q", 0x1000, 0x1000},  {"a", 0x1E61, 0x1E61},
  };
  for (const Case& c : cases) {
    Type(c.name);
    EXPECT_EQ(Int16(0x00), c.classic) << c.name;
    Type(c.name);
    EXPECT_EQ(Int16(0x10), c.enhanced) << c.name;
  }
}

TEST_F(KeyboardFixture, TheClassicServiceSkipsKeysOnlyA101KeyBoardHas) {
  Type("F11");
  Type("b");
  EXPECT_EQ(Int16(0x00), 0x3062);  // F11 (8500h) dropped
  Type("F11");
  EXPECT_EQ(Int16(0x10), 0x8500);
}

TEST_F(KeyboardFixture, PeekDoesNotConsume) {
  bool zero = false;
  Int16(0x01, &zero);
  EXPECT_TRUE(zero);
  Type("q");
  EXPECT_EQ(Int16(0x01, &zero), 0x1071);
  EXPECT_FALSE(zero);
  EXPECT_EQ(Int16(0x11, &zero), 0x1071);
  EXPECT_FALSE(zero);
  EXPECT_EQ(Int16(0x00), 0x1071);
  Int16(0x01, &zero);
  EXPECT_TRUE(zero);
}

TEST_F(KeyboardFixture, WaitListenerIsToldAndMayTypeTheKey) {
  std::vector<KeyWait> waits;
  keyboard.set_wait_listener([&](KeyWait w) { waits.push_back(w); });
  bool zero = false;
  Int16(0x01, &zero);
  ASSERT_EQ(waits, std::vector<KeyWait>{KeyWait::kPoll});
  // The blocking read waits once (the listener types nothing), then again and gets 'x'.
  keyboard.set_wait_listener([&](KeyWait w) {
    waits.push_back(w);
    if (waits.size() == 3) keyboard.Type(*KeyFromName("x"));
  });
  // Something else to wake the halted CPU the first time (a timer tick would).
  m.scheduler().Arm(m.scheduler().AddSource([](Nanoseconds) {}), m.now() + kNsPerMs);
  EXPECT_EQ(Int16(0x00), 0x2D78);
  EXPECT_EQ(waits, (std::vector<KeyWait>{KeyWait::kPoll, KeyWait::kBlocking, KeyWait::kBlocking}));
  // A key waiting in the buffer: no wait at all.
  Type("y");
  EXPECT_EQ(Int16(0x00), 0x1579);
  EXPECT_EQ(waits.size(), 3u);
}

TEST_F(KeyboardFixture, AKeyTypedByThePollsListenerIsReportedByThatPoll) {
  keyboard.set_wait_listener([&](KeyWait w) {
    if (w == KeyWait::kPoll) keyboard.Type(*KeyFromName("p"));
  });
  bool zero = true;
  EXPECT_EQ(Int16(0x01, &zero), 0x1970);
  EXPECT_FALSE(zero);
  keyboard.set_wait_listener(nullptr);
  EXPECT_EQ(Int16(0x00), 0x1970) << "the poll did not consume it";
}

TEST_F(KeyboardFixture, KeysArriveOnlyWhileInterruptsAreEnabled) {
  Cli();
  keyboard.Type(*KeyFromName("k"));
  m.SafePoint(10 * kNsPerMs);
  EXPECT_TRUE(keyboard.buffer_empty());
  EXPECT_EQ(In(KeyboardController::kStatusPort) & 0x01, 0x01) << "a byte waits in the controller";
  Sti();
  Settle();
  EXPECT_EQ(Int16(0x00), 0x256B);
  EXPECT_EQ(In(KeyboardController::kStatusPort) & 0x01, 0x00);
}

TEST_F(KeyboardFixture, ShiftStateAndLocks) {
  keyboard.SendScanCodes({0x2A});  // left shift down
  Settle();
  EXPECT_EQ(Int16(0x02) & 0xFF, kLeftShift);
  keyboard.SendScanCodes({0x1E, 0x9E, 0xAA});  // a, with shift held
  Settle();
  EXPECT_EQ(Int16(0x00), 0x1E41);
  EXPECT_EQ(Int16(0x02) & 0xFF, 0);
  keyboard.SendScanCodes({0x3A, 0xBA});  // Caps Lock on
  Settle();
  EXPECT_EQ(Int16(0x02) & 0xFF, kCapsLock);
  keyboard.SendScanCodes({0x1E, 0x9E});
  Settle();
  EXPECT_EQ(Int16(0x00), 0x1E41);
  // Type() still gives the character asked for, shifting against the lock.
  Type("a");
  EXPECT_EQ(Int16(0x00), 0x1E61);
  keyboard.SendScanCodes({0x45, 0xC5, 0x48, 0xC8});  // Num Lock, then keypad 8
  Settle();
  EXPECT_EQ(Int16(0x00), 0x4838);
  Type("Up");  // the grey key is not the keypad's
  EXPECT_EQ(Int16(0x10), 0x48E0);
}

TEST_F(KeyboardFixture, StoreKeyService) {
  Registers r;
  r.set_ah(0x05);
  r.cx = 0x1234;
  Intr(0x16, r);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(Int16(0x10), 0x1234);
}

}  // namespace
}  // namespace platform::bios
