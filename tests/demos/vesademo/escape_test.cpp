// vesademo in-process, where the video BIOS can be asked what happened: the
// program itself, from the demo's library.
#include <gtest/gtest.h>

#include "demos/vesademo/demo.h"
#include "platform/bios/bios_data.h"
#include "platform/bios/key_codes.h"
#include "platform/pc.h"
#include "platform/program.h"

namespace platform::testing {
namespace {

TEST(VesademoInProcess, EscapeAtThePromptSetsNoModeAtAll) {
  PcConfig config;
  config.mouse = false;
  config.runtime.mirror_stdout = false;
  Pc pc(config);
  // Typed before the run, so the key is already waiting when the prompt reads it.
  pc.keyboard().Type(*bios::KeyFromName("Escape"));
  EXPECT_EQ(RunOnPc(pc, vesademo::Program()), 0);
  EXPECT_TRUE(pc.video_bios().mode_calls().empty());
  // The BIOS data area starts at 0x400; its mode byte must still say 3, the 80-column text mode.
  EXPECT_EQ(pc.machine().memory().Peek(0x400 + bios::kBdaVideoMode), 0x03);
}

TEST(VesademoInProcess, CloseGraphPutsTextModeBack) {
  PcConfig config;
  config.mouse = false;
  config.runtime.mirror_stdout = false;
  config.current_directory = UNCHAINED_BIN_DIR;
  Pc pc(config);
  // Enter passes the prompt, Escape ends the first picture.
  pc.keyboard().Type(*bios::KeyFromName("Enter"));
  pc.keyboard().Type(*bios::KeyFromName("Escape"));
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole test process, so it is put back right after the
  // run, before any check can leave the test.
  std::filesystem::current_path(UNCHAINED_BIN_DIR);
  const int code = RunOnPc(pc, vesademo::Program());
  std::filesystem::current_path(before);
  EXPECT_EQ(code, 0);
  const auto& calls = pc.video_bios().mode_calls();
  // ASSERT, because both entries are read below: first the VESA call 4F02h for mode 100h, 640x400
  // in 256 colours, then the plain BIOS call for text mode 3.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].ax, 0x4F02);
  EXPECT_EQ(calls[0].bx, 0x100);
  EXPECT_EQ(calls[1].ax, 0x0003);
  EXPECT_EQ(pc.machine().memory().Peek(0x400 + bios::kBdaVideoMode), 0x03);
}

}  // namespace
}  // namespace platform::testing
