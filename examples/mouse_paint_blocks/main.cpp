// mouse_paint_blocks: painting with the mouse. A round brush is an image block
// of 8x8 pixels; while the left button is down it is stamped in the chosen
// colour all along the way the pointer went. A click on the bar at the top
// chooses one of its sixteen colours. Any key ends it.
//
// Shows: InitMouse and SetMouseRatio, GetMousePos and GetMouseButtons,
// HidePointer and ShowPointer round every drawing, GetImage and PutImageSolid.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/program.h"
#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/image.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"
#include "toolkit/mouse.h"

namespace rt = platform::runtime;

namespace {

constexpr uint8_t kLeftButton = 0x01;
constexpr uint16_t kBar = 16;  // the colour bar: rows 0-15, then the chosen colour's line
constexpr uint16_t kCanvasTop = 18;
constexpr int kBrush = 8;  // the brush is 8x8 pixels

// Under the bar, a line in the colour that the brush paints.
void ShowChosenColour() { FillBox(0, kBar, 319, kCanvasTop - 1); }

void Main() {
  if (MousePresent == 0) {
    rt::WriteLn("This example needs a mouse.");
    return;
  }
  InitUnchained();
  SetMode(3);                // 320x240
  SetMouseRatio(1280, 960);  // 4 mickeys of motion to a pixel, both ways
  PointerColor = 0;          // a black arrow on the white canvas

  // 1. The brush: a disc drawn on page 1 (not on display), taken into a block.
  SetActivePage(1);
  for (uint16_t Y = 0; Y < kBrush; ++Y) {
    for (uint16_t X = 0; X < kBrush; ++X) {
      const int DX = 2 * X - 7, DY = 2 * Y - 7;  // twice the distance from the centre
      PutPixel(X, Y, DX * DX + DY * DY <= 64 ? 1 : 0);
    }
  }
  const platform::FarPtr Brush = SafeGetMem(kImagePixels + kBrush * kBrush);
  if (Brush.null()) {
    RestoreTextMode();
    return;
  }
  GetImage(0, 0, kBrush - 1, kBrush - 1, Brush);
  SetActivePage(0);

  // 2. The screen: sixteen colour boxes of the BIOS palette over a white canvas.
  for (uint8_t C = 0; C < 16; ++C) {
    ScreenState.DrawColor = C;
    FillBox(C * 20, 0, C * 20 + 19, kBar - 1);
  }
  ScreenState.DrawColor = 15;
  FillBox(0, kCanvasTop, 319, 239);
  ScreenState.DrawColor = 0;  // the brush starts black
  ShowChosenColour();

  // 3. The loop: read the mouse, paint or choose, until a key is pressed.
  int LastX = -1, LastY = -1;  // where the brush was put last; -1: no stroke
  ShowPointer();
  while (!rt::KeyPressed()) {
    uint16_t X, Y;
    GetMousePos(X, Y);
    if (!(GetMouseButtons() & kLeftButton)) {
      LastX = -1;  // the button is up: the stroke has ended
      continue;
    }
    HidePointer();  // the pointer is drawn on the page: keep it out of the picture
    if (Y < kBar) {
      ScreenState.DrawColor = static_cast<uint8_t>(X / 20);
      ShowChosenColour();
    } else {
      // The brush centred on the pointer, kept on the canvas.
      const int BX = std::clamp(X - kBrush / 2, 0, 320 - kBrush);
      const int BY = std::clamp(Y - kBrush / 2, int{kCanvasTop}, 240 - kBrush);
      if (LastX < 0) {  // a new stroke starts where the pointer is
        LastX = BX;
        LastY = BY;
      }
      // One stamp a pixel along the way from the last position, so fast strokes stay whole.
      const int Steps = std::max(std::abs(BX - LastX), std::abs(BY - LastY));
      for (int S = 0; S <= Steps; ++S) {
        const int SX = Steps ? LastX + (BX - LastX) * S / Steps : BX;
        const int SY = Steps ? LastY + (BY - LastY) * S / Steps : BY;
        PutImageSolid(static_cast<uint16_t>(SX), static_cast<uint16_t>(SY), Brush);
      }
      LastX = BX;
      LastY = BY;
    }
    ShowPointer();
  }

  // 4. Clean up: the pointer away, the key, and back to text mode.
  HidePointer();
  rt::ReadKey();
  RestoreTextMode();
}

}  // namespace

int main() {
  return platform::RunProgram(
      {"mouse_paint_blocks", {InitColorIo, InitModes, InitImage, InitMouse}, Main});
}
