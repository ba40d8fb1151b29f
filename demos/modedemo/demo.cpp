// modedemo: random sizes of the SuperVGA mode, from 560x10 to 640x400, one a
// second until a key is pressed. Each size fills its picture, text row by
// text row, with a line that gives the size, the page count and the row.
#include "demo.h"

#include <cstdint>
#include <string>

#include "platform/core/bus.h"
#include "platform/runtime/console.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/key_input.h"
#include "platform/runtime/random.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"
#include "toolkit/vga_ports.h"

namespace rt = platform::runtime;

namespace {

RgbPalette Palette;

std::string WordToStr(uint16_t N) { return std::to_string(N); }

void WaitForRetraceStart() {
  platform::InUntil(vga_port::kInputStatus1, vga_port::kRetraceBit, 0);
  platform::InUntil(vga_port::kInputStatus1, vga_port::kRetraceBit, vga_port::kRetraceBit);
}

void DrawTextRows() {
  const uint8_t last_row = static_cast<uint8_t>(ScreenState.MaxY / 8);
  const std::string size = "This is mode " + WordToStr(ScreenState.MaxX + 1) + "x" +
                           WordToStr(ScreenState.MaxY + 1) + " with " +
                           WordToStr(ScreenState.LastPage + 1) + " page(s), text line ";
  for (uint8_t row = 0;; ++row) {
    DrawString(0, static_cast<uint16_t>(8 * row), size + WordToStr(row) + ".  ", 15, 1);
    if (row == last_row) break;  // an 8-bit counter: stop before it could wrap
  }
}

void Main() {
  rt::Randomize();
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program requires a register-compatible VGA board !");
    rt::Halt(1);
  }
  rt::Write("Does your VGA board have 512k or more (Y/N)? ");
  ScreenState.Has512K = rt::UpCase(rt::ReadKey()) == 'Y';
  if (!InitSuperVga(0)) {
    rt::WriteLn("Sorry, no SVGA support for this board.");
    return;
  }
  Palette[0] = {0, 0, 63};  // full blue
  Palette[1] = {0, 0, 0};   // black
  SetPaletteNoWait(Palette, 0, 1);
  SetPlaneMask(0x0F);
  // The first 64 KB of every plane in colour 1: page 0 is black behind the text.
  platform::FillMem8(platform::FarPtr{0xA000, 0}, 0x10000, 1);
  StartTimer();
  while (!rt::KeyPressed()) {
    TickCount = 0;
    const uint16_t width = static_cast<uint16_t>(556 + rt::Random(85));
    SetModeSize(width, static_cast<uint16_t>(10 + rt::Random(391)));
    DrawTextRows();
    WaitForRetraceStart();
    while (static_cast<int32_t>(static_cast<uint32_t>(TickCount)) <= 1000) {
    }
  }
  StopTimer();
  rt::ReadKey();
  RestoreTextMode();
}

}  // namespace

namespace modedemo {

platform::Program Program() { return {"modedemo", {InitColorIo, InitModes}, Main}; }

}  // namespace modedemo
