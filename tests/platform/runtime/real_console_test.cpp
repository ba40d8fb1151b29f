// Console output through the PC's own video BIOS onto the text screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios/bios_data.h"
#include "platform/exit_codes.h"
#include "platform/pc.h"
#include "platform/runtime/console.h"
#include "platform/runtime/heap.h"

namespace platform::runtime {
namespace {

PcConfig Config(bool mirror) {
  PcConfig config;
  config.runtime.mirror_stdout = mirror;
  config.runtime.heap_kb = 64;
  return config;
}

// Characters of one row of page 0 in the 80-column text mode (even bytes of plane 0).
std::string Row(Pc& pc, int row, int length) {
  std::string s;
  for (int col = 0; col < length; ++col) {
    s += static_cast<char>(pc.vga().PeekPlane(0, static_cast<uint32_t>(2 * (row * 80 + col))));
  }
  return s;
}

uint16_t Cursor(Pc& pc) {
  const uint32_t at = 0x400 + bios::kBdaCursorPos;
  return static_cast<uint16_t>(pc.machine().memory().Peek(at) | pc.machine().memory().Peek(at + 1)
                                                                    << 8);
}

TEST(RealConsole, TextLandsOnTheScreenAtTheCursor) {
  Pc pc(Config(true));
  ::testing::internal::CaptureStdout();
  WriteLn("Mode ", 7, ": 320x400");
  Write("Press a key");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Mode 7: 320x400\nPress a key");
  EXPECT_EQ(Row(pc, 0, 15), "Mode 7: 320x400");
  EXPECT_EQ(Row(pc, 1, 11), "Press a key");
  EXPECT_EQ(Cursor(pc), 0x010B);  // row 1, column 11
}

TEST(RealConsole, HeapOverflowMessageIsOnTheScreen) {
  Pc pc(Config(false));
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
  EXPECT_EQ(Row(pc, 0, 17), "Runtime error 203");
  EXPECT_EQ(Cursor(pc), 0x0100);  // the line end moved to the next row
}

}  // namespace
}  // namespace platform::runtime
