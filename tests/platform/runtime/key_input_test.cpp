#include "platform/runtime/key_input.h"

#include <gtest/gtest.h>

#include <iterator>

#include "fake_pc.h"

namespace platform::runtime {
namespace {

TEST(Keys, ExtendedKeysGiveZeroThenTheScanCode) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, RuntimeSettings{});
  // 'y' (scan 15h), F1 (scan 3Bh, no character), Escape (01h, 1Bh), Up (48h).
  pc.keys = {0x1579, 0x3B00, 0x011B, 0x4800};
  struct Step {
    char expected;
  } steps[] = {{'y'}, {0}, {0x3B}, {0x1B}, {0}, {0x48}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(ReadKey(), steps[i].expected) << "read " << i;
  }
  EXPECT_TRUE(pc.keys.empty());
}

TEST(Keys, KeyPressedDoesNotConsume) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, RuntimeSettings{});
  EXPECT_FALSE(KeyPressed());
  pc.keys = {0x1E61};  // 'a'
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(KeyPressed()) << "test " << i;
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
}

TEST(Keys, TheScanCodeHalfCountsAsPressed) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, RuntimeSettings{});
  pc.keys = {0x4B00};  // Left
  EXPECT_EQ(ReadKey(), 0);
  const int calls = pc.keyboard_calls;
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(pc.keyboard_calls, calls);  // answered without asking the BIOS
  EXPECT_EQ(ReadKey(), 0x4B);
  EXPECT_FALSE(KeyPressed());
}

TEST(Keys, PollingLetsVirtualTimePass) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, RuntimeSettings{});
  const Nanoseconds before = m.now();
  for (int i = 0; i < 100; ++i) KeyPressed();
  EXPECT_GT(m.now(), before);
}

TEST(Keys, NoKeyboardBiosMeansNoKeyWaiting) {
  Machine m;  // every vector still points at an IRET
  Runtime rt(m, RuntimeSettings{});
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
}  // namespace platform::runtime
