// cycledemo: the nine 320-pixel unchained modes and then the SuperVGA
// 640x400 mode, each filled with a fan of lines in graded colours. The palette
// cycles, then every further page of the mode gets a copy of the picture and
// the display rolls down onto it, cycling again on each page.
#include "demo.h"

#include <cmath>
#include <cstdint>

#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

// Position Index of Count scaled to 0..256, rounded half away from zero.
int16_t Graded(uint16_t Index, uint16_t Count) {
  return static_cast<int16_t>(std::round(static_cast<double>(Index) / Count * 256.0));
}

// 64 writes of the palette, each rotated eight places further down: 512
// places in all, so the palette ends as it began.
void CyclePalette(RgbPalette& Pal) {
  for (int step = 0; step < 64; ++step) {
    for (int i = 0; i < 8; ++i) RotatePalette(Pal, 0, 255, 1);
    SetPalette(Pal, 0, 255);
  }
}

void DrawModePattern() {
  RgbPalette Pal;
  const uint16_t max_x = ScreenState.MaxX;
  const uint16_t max_y = ScreenState.MaxY;
  for (uint16_t i = 0; i <= max_y; ++i) {
    // Colour 255 down to 0; at the very last line the scaled value may reach
    // 256, which wraps round to 255 again.
    ScreenState.DrawColor = static_cast<uint8_t>(255 - Graded(i, max_y + 1));
    DrawLine(0, i, max_x, static_cast<uint16_t>(max_y - i));
  }
  for (uint16_t j = 0; j <= max_x; ++j) {
    ScreenState.DrawColor = static_cast<uint8_t>(Graded(j, max_x + 1));
    DrawLine(j, 0, static_cast<uint16_t>(max_x - j), max_y);
  }
  GetPalette(Pal, 0, 255);
  CyclePalette(Pal);
  while (ScreenState.ActivePage < ScreenState.LastPage) {
    const uint8_t page = ScreenState.ActivePage;
    CopyPage(page, static_cast<uint8_t>(page + 1));
    // Sixteen frames from the top of this page to the top of the next one.
    const uint16_t page_start = static_cast<uint16_t>(page * ScreenState.PageBytes);
    const uint16_t row_bytes = static_cast<uint16_t>((max_x + 1) / 4);
    for (uint16_t l = 0; l <= 15; ++l) {
      const uint16_t rows = static_cast<uint16_t>(static_cast<uint16_t>((max_y + 1) * l) / 15);
      SetDisplayStart(static_cast<uint16_t>(page_start + row_bytes * rows), 0);
    }
    ShowPage(static_cast<uint8_t>(page + 1));
    CyclePalette(Pal);
  }
  ShowPage(0);
}

void Main() {
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program requires a VGA-board !");
    return;
  }
  rt::Write("Do you have a VGA-board with at least 512k memory (Y/N) ? ");
  ScreenState.Has512K = rt::UpCase(rt::ReadKey()) == 'Y';
  InitUnchained();
  for (int8_t m = 0; m <= 8; ++m) {
    SetMode(m);
    DrawModePattern();
  }
  if (InitSuperVga(0)) DrawModePattern();
  RestoreTextMode();
}

}  // namespace

namespace cycledemo {

platform::Program Program() { return {"cycledemo", {InitColorIo, InitModes}, Main}; }

}  // namespace cycledemo
