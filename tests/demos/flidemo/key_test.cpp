// flidemo in-process, where the DAC and the BIOS keyboard buffer can be
// watched in virtual time while it plays: the program itself, from the demo's
// library.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demos/flidemo/demo.h"
#include "platform/bios/bios_data.h"
#include "platform/bios/key_codes.h"
#include "platform/bios/keyboard.h"
#include "platform/core/bus.h"
#include "platform/pc.h"
#include "platform/program.h"
#include "tests/support/test_pc.h"
#include "toolkit/timer.h"
#include "tools/flic/encoder.h"

namespace {

namespace fs = std::filesystem;
using platform::Nanoseconds;

// Each frame stays until the count passes 99: 100 ticks of the timer chip's
// 1193182 Hz / 1193 = 1000.15 Hz, 99.985 ms.
constexpr uint32_t kSpeed = 99;
constexpr Nanoseconds kTickNs = 1'000'000'000ull * 1193 / 1193182;
constexpr int kFrames = 20;
// Frame i puts (i, 63, 0) into DAC entry 1; the text mode's entry 1 is (0, 0, 42).
constexpr uint8_t kMarkGreen = 63;
constexpr Nanoseconds kSampleNs = 1'000;

// The animation, under the name the demo opens: one picture throughout, each
// frame told apart by its colour.
void WriteAnimation(const fs::path& dir) {
  std::vector<flic::Frame> frames(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    frames[i].pixels.assign(320 * 200, 1);
    frames[i].palette[3] = static_cast<uint8_t>(4 * i);
    frames[i].palette[4] = 4 * kMarkGreen;
  }
  flic::Options o;
  o.speed = kSpeed;
  ASSERT_TRUE(flic::WriteFile((dir / "KAVELORN.FLI").string(), flic::Encode(frames, o).bytes));
}

struct Case {
  const char* what;
  int frame;                      // the keys come while this frame is on display,
  Nanoseconds after;              // this long after its colour reached the DAC
  std::vector<const char*> keys;  // typed then, in order
  std::string left;               // the characters the BIOS buffer still holds at the end
};

// What a run showed, in virtual time.
struct Watch {
  int exit_code = -1;
  std::map<int, Nanoseconds> shown;     // frame -> when its colour first was in the DAC
  Nanoseconds read = platform::kNever;  // when the BIOS buffer's head first moved after that
  Nanoseconds text = platform::kNever;  // when the BIOS mode byte next said 03h
  std::string left;
};

// The last frame whose colour reached the DAC; -1 when none did.
int LastShown(const Watch& w) { return w.shown.empty() ? -1 : w.shown.rbegin()->first; }

uint16_t BufferHead(platform::Pc& pc) {
  platform::AddressSpace& memory = pc.machine().memory();
  const uint32_t head = platform::bios::BdaLinear(platform::bios::kBdaBufferHead);
  return static_cast<uint16_t>(memory.Peek(head) | memory.Peek(head + 1) << 8);
}

// Runs the demo with a watcher that peeks at the DAC, the buffer head and the
// mode byte every microsecond and types the case's keys when the moment comes.
Watch PlayAndType(const fs::path& dir, const Case& c) {
  support::ResetToolkitUnits();  // a fresh program start
  platform::PcConfig config;
  config.mouse = false;
  config.runtime.mirror_stdout = false;
  config.current_directory = dir;
  platform::Pc pc(config);
  platform::Scheduler& scheduler = pc.machine().scheduler();
  Watch w;
  bool typed = false;
  uint16_t head_when_typed = 0;
  const int type_slot = scheduler.AddSource([&](Nanoseconds) {
    typed = true;
    head_when_typed = BufferHead(pc);
    for (const char* key : c.keys) pc.keyboard().Type(*platform::bios::KeyFromName(key));
  });
  int sample_slot = -1;
  sample_slot = scheduler.AddSource([&](Nanoseconds due) {
    const auto& dac = pc.vga().state().dac;  // entry 1 at 3, 4, 5
    if (dac[4] == kMarkGreen && dac[5] == 0 && !w.shown.count(dac[3])) {
      w.shown[dac[3]] = due;
      if (dac[3] == c.frame && !typed) scheduler.Arm(type_slot, due + c.after);
    }
    if (typed && w.read == platform::kNever && BufferHead(pc) != head_when_typed) w.read = due;
    if (typed && w.text == platform::kNever &&
        pc.machine().memory().Peek(0x400 + platform::bios::kBdaVideoMode) == 0x03) {
      w.text = due;
    }
    scheduler.Arm(sample_slot, due + kSampleNs);
  });
  scheduler.Arm(sample_slot, 0);
  // The demo as its own main() starts it: its units in its order.
  w.exit_code = platform::RunOnPc(pc, flidemo::Program());
  scheduler.Disarm(sample_slot);
  // What the buffer still holds, taken only while int 16h 01h says a key waits.
  for (int i = 0; i < 16; ++i) {
    platform::Registers r;
    r.ax = 0x0100;
    platform::Intr(0x16, r);
    if (r.zero()) break;
    r.ax = 0x0000;
    platform::Intr(0x16, r);
    w.left += static_cast<char>(r.al());
  }
  return w;
}

class FlidemoKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("flidemo_keys_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteAnimation(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(FlidemoKeys, AKeyEndsThePlaybackAfterTheFrameAndItsWait) {
  const Case cases[] = {
      {.what = "a key early in the frame",
       .frame = 3,
       .after = 5 * platform::kNsPerMs,
       .keys = {"x"},
       .left = ""},
      {.what = "a key just before the frame's wait ends",
       .frame = 3,
       .after = 95 * platform::kNsPerMs,
       .keys = {"x"},
       .left = ""},
      {.what = "a key without a character",
       .frame = 4,
       .after = 50 * platform::kNsPerMs,
       .keys = {"F1"},
       .left = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Watch w = PlayAndType(dir_, c);
    EXPECT_EQ(w.exit_code, 0);
    if (!w.shown.count(c.frame - 1) || !w.shown.count(c.frame)) {
      ADD_FAILURE() << "frames " << c.frame - 1 << " and " << c.frame << " were not both shown";
      continue;
    }
    // The frame the key came in was the last one decoded.
    EXPECT_EQ(LastShown(w), c.frame);
    // The frame before it lasted its 100 ticks ...
    const Nanoseconds interval = w.shown.at(c.frame) - w.shown.at(c.frame - 1);
    EXPECT_GE(interval, 99 * kTickNs);
    EXPECT_LE(interval, 101 * kTickNs);
    // ... and so did this one: the key was taken when the next frame was due,
    // within the tick, not before its wait was over.
    if (w.read == platform::kNever) {
      ADD_FAILURE() << "the key was never taken";
      continue;
    }
    const Nanoseconds due = w.shown.at(c.frame) + interval;
    EXPECT_GE(w.read + kTickNs, due) << "taken " << (due - w.read) << " ns early";
    EXPECT_LE(w.read, due + kTickNs) << "taken " << (w.read - due) << " ns late";
    // Nothing waited after it either: the text mode came back within the tick.
    EXPECT_LE(w.text, w.read + kTickNs);
  }
}

TEST_F(FlidemoKeys, TheKeyThatEndsItIsTakenAndNoOther) {
  const Case cases[] = {
      {.what = "one key", .frame = 2, .after = 10 * platform::kNsPerMs, .keys = {"x"}, .left = ""},
      {.what = "a key without a character",
       .frame = 2,
       .after = 10 * platform::kNsPerMs,
       .keys = {"F1"},
       .left = ""},
      {.what = "two keys",
       .frame = 2,
       .after = 10 * platform::kNsPerMs,
       .keys = {"x", "y"},
       .left = "y"},
      {.what = "three keys",
       .frame = 2,
       .after = 10 * platform::kNsPerMs,
       .keys = {"x", "y", "z"},
       .left = "yz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Watch w = PlayAndType(dir_, c);
    EXPECT_EQ(w.exit_code, 0);
    EXPECT_EQ(LastShown(w), c.frame);
    EXPECT_NE(w.read, platform::kNever) << "the first key was never taken";
    EXPECT_EQ(w.left, c.left);
  }
}

}  // namespace
