// The run time against the PC's own keyboard BIOS and DOS rather than fakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/core/machine.h"
#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/key_input.h"
#include "platform/runtime/random.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/stream.h"
#include "tests/support/files.h"

namespace platform::runtime {
namespace {

RuntimeSettings Quiet() {
  RuntimeSettings s;
  s.mirror_stdout = false;
  return s;
}

struct KeyboardCase : ::testing::Test {
  Machine m;
  KeyboardController controller{m};
  bios::Keyboard keyboard{m, controller};
  Runtime rt{m, Quiet()};

  void Type(std::string_view name) {
    const auto key = bios::KeyFromName(name);
    ASSERT_TRUE(key) << name;
    keyboard.Type(*key);
  }
};

TEST_F(KeyboardCase, ReadKeyGivesCharactersAndExtendedKeys) {
  for (const char* name : {"y", "F1", "Escape", "Up", "Shift+F1", "A"}) Type(name);
  // F1 3Bh, Up 48h and Shift+F1 54h have no character: 0, then the scan code.
  const char expected[] = {'y', 0, 0x3B, 0x1B, 0, 0x48, 0, 0x54, 'A'};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(ReadKey(), expected[i]) << "read " << i;
  }
}

TEST_F(KeyboardCase, ReadKeyWaitsForTheNextKey) {
  int waits = 0;
  keyboard.set_wait_listener([&](bios::KeyWait how) {
    if (how == bios::KeyWait::kBlocking && waits++ == 0) Type("n");
  });
  const Nanoseconds before = m.now();
  EXPECT_EQ(ReadKey(), 'n');
  EXPECT_EQ(waits, 1);
  EXPECT_GT(m.now(), before);  // the key's bytes took their time to arrive
}

TEST_F(KeyboardCase, KeyPressedWaitsForTheKeyAndLeavesIt) {
  EXPECT_FALSE(KeyPressed());
  Type("Space");
  while (!KeyPressed()) {
  }
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), ' ');
  EXPECT_FALSE(KeyPressed());
}

class DosCase : public ::testing::Test {
 protected:
  DosCase() {
    dir_ = std::filesystem::temp_directory_path() /
           ("unchained_runtime_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  ~DosCase() override { std::filesystem::remove_all(dir_); }
  void MakeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    support::WriteBytes(dir_ / name, bytes);
  }
  std::filesystem::path dir_;
};

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ 0x5A);
  return v;
}

TEST_F(DosCase, StreamReadsAHostFile) {
  const auto file = Pattern(70000);
  MakeFile("kavelorn.fli", file);
  Machine m;
  Dos dos(m, TimeOfDay{}, dir_);
  Runtime rt(m, Quiet());
  const uint32_t free_before = MemAvail();
  Stream s;
  s.Open("KAVELORN.FLI", 65535);
  ASSERT_EQ(s.status(), 0);
  EXPECT_EQ(s.Size(), 70000u);
  std::vector<uint8_t> got(70000);
  s.Read(got.data(), 128);
  s.Seek(69000);
  s.Read(got.data() + 69000, 1000);
  s.Seek(128);
  for (uint32_t at = 128; at < 69000; at += 6859) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(6859, 69000 - at));
    s.Read(got.data() + at, n);
  }
  EXPECT_EQ(s.status(), 0);
  EXPECT_TRUE(got == file);
  s.Seek(70000);
  s.Read(got.data(), 1);  // past the end
  EXPECT_NE(s.status(), 0);
  EXPECT_EQ(got[0], 0);
  s.Done();
  EXPECT_EQ(MemAvail(), free_before);
  EXPECT_EQ(dos.handles_in_use(), kDosStandardHandles);
}

TEST_F(DosCase, StreamOpenOfAMissingFileFails) {
  Machine m;
  Dos dos(m, TimeOfDay{}, dir_);
  Runtime rt(m, Quiet());
  Stream s;
  s.Open("NOSUCH.FLI", 1024);
  EXPECT_NE(s.status(), 0);
  s.Done();
  EXPECT_EQ(dos.handles_in_use(), kDosStandardHandles);
}

std::vector<uint16_t> NumbersAfterRandomize(const TimeOfDay& boot,
                                            const std::filesystem::path& dir) {
  Machine m;
  Dos dos(m, boot, dir);
  Runtime rt(m, Quiet());
  Randomize();
  std::vector<uint16_t> v;
  for (int i = 0; i < 20; ++i) v.push_back(Random(10000));
  return v;
}

TEST_F(DosCase, RandomizeFollowsTheBootTime) {
  TimeOfDay a;
  TimeOfDay b = a;
  b.second += 1;
  EXPECT_EQ(NumbersAfterRandomize(a, dir_), NumbersAfterRandomize(a, dir_));
  EXPECT_NE(NumbersAfterRandomize(a, dir_), NumbersAfterRandomize(b, dir_));
}

ExitProcedure g_saved;
bool g_ran = false;
void MarkExit() {
  g_ran = true;
  ExitProc() = g_saved;
}

TEST_F(DosCase, HaltEndsTheProgramThroughDos) {
  Machine m;
  Dos dos(m, TimeOfDay{}, dir_);
  Runtime rt(m, Quiet());
  g_ran = false;
  g_saved = ExitProc();
  ExitProc() = MarkExit;
  EXPECT_EQ(RunMainBlock([] { Halt(1); }), 1);
  EXPECT_TRUE(g_ran);
}

}  // namespace
}  // namespace platform::runtime
