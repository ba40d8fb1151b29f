// mousedemo: freehand drawing with the toolkit's own pointer in 320x400. The
// left button draws and first saves the picture to page 1; the right button
// copies page 1 back, undoing one stroke. Any key ends the program.
#include "demo.h"

#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/image.h"
#include "toolkit/modes.h"
#include "toolkit/mouse.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

constexpr uint8_t kLeft = 0x01;
constexpr uint8_t kRight = 0x02;

RgbPalette Palette;

void Main() {
  if (MousePresent == 0) {
    rt::WriteLn("Mouse not present !!!");
    return;
  }
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program raquires a VGA card !!!");
    return;
  }
  InitUnchained();
  SetModeSize(320, 400);
  SetMouseRatio(4096, 4096);
  GetPalette(Palette, 0, 255);
  PointerColor = FindColor(Palette, 63, 63, 63);
  ScreenState.DrawColor = FindColor(Palette, 0, 0, 63);
  uint16_t prev_x = 0, prev_y = 0;
  uint8_t prev_b = 0;
  ShowPointer();
  while (!rt::KeyPressed()) {
    uint16_t x, y;
    GetMousePos(x, y);
    const uint8_t b = GetMouseButtons();
    if (!(prev_b & kLeft) && (b & kLeft)) {  // a stroke begins: keep the picture for undo
      HidePointer();
      CopyPage(0, 1);
      ShowPointer();
    }
    if ((prev_b & kLeft) && (b & kLeft)) {
      HidePointer();
      DrawLine(prev_x, prev_y, x, y);
      ShowPointer();
    }
    if ((b & kRight) && !(prev_b & kRight)) {
      HidePointer();
      CopyPage(1, 0);
      ShowPointer();
    }
    prev_b = b;
    prev_x = x;
    prev_y = y;
  }
  HidePointer();
  RestoreTextMode();
}

}  // namespace

namespace mousedemo {

platform::Program Program() {
  return {"mousedemo", {InitColorIo, InitModes, InitImage, InitMouse}, Main};
}

}  // namespace mousedemo
