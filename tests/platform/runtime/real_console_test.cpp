// Console output through the PC's own video BIOS onto the text screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios/bios_data.h"
#include "platform/exit_codes.h"
#include "platform/pc.h"
#include "platform/runtime/console.h"
#include "platform/runtime/heap.h"
#include "tests/support/test_pc.h"

namespace platform::runtime {
namespace {

support::TestPcOptions Config(bool mirror) { return {.heap_kb = 64, .mirror_stdout = mirror}; }

uint16_t Cursor(support::TestPc& pc) {
  const uint32_t at = 0x400 + bios::kBdaCursorPos;
  return static_cast<uint16_t>(pc.machine().memory().Peek(at) | pc.machine().memory().Peek(at + 1)
                                                                    << 8);
}

TEST(RealConsole, TextLandsOnTheScreenAtTheCursor) {
  support::TestPc pc(Config(true));
  ::testing::internal::CaptureStdout();
  WriteLn("Mode ", 7, ": 320x400");
  Write("Press a key");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Mode 7: 320x400\nPress a key");
  EXPECT_EQ(pc.TextRow(0, 15), "Mode 7: 320x400");
  EXPECT_EQ(pc.TextRow(1, 11), "Press a key");
  EXPECT_EQ(Cursor(pc), 0x010B);  // row 1, column 11
}

TEST(RealConsole, HeapOverflowMessageIsOnTheScreen) {
  support::TestPc pc(Config(false));
  FarPtr all;
  GetMem(all, 65535);
  int code = -1;
  try {
    FarPtr more;
    GetMem(more, 16);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 203);
  EXPECT_EQ(pc.TextRow(0, 17), "Runtime error 203");
  EXPECT_EQ(Cursor(pc), 0x0100);  // the line end moved to the next row
}

}  // namespace
}  // namespace platform::runtime
