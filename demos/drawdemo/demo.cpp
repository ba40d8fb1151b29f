// drawdemo: random lines, pixels and a flood fill in the largest planar mode
// the adapter offers, one pass per key until Escape.
#include "demo.h"

#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "platform/runtime/random.h"
#include "platform/runtime/runtime.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"

namespace rt = platform::runtime;

namespace {

constexpr char kEscape = 27;

uint16_t RandomX() { return rt::Random(static_cast<uint16_t>(ScreenState.MaxX + 1)); }
uint16_t RandomY() { return rt::Random(static_cast<uint16_t>(ScreenState.MaxY + 1)); }

void DrawPass() {
  ClearPage();
  ScreenState.DrawColor = 10;
  for (int i = 0; i < 10; ++i) {
    const uint16_t x1 = RandomX();
    const uint16_t y1 = RandomY();
    const uint16_t x2 = RandomX();
    const uint16_t y2 = RandomY();
    DrawLine(x1, y1, x2, y2);
  }
  const uint32_t dots = (uint32_t{ScreenState.MaxX} * ScreenState.MaxY) / 20;
  for (uint32_t i = 0; i < dots; ++i) {
    const uint16_t x = RandomX();
    PutPixel(x, RandomY(), 10);
  }
  ScreenState.DrawColor = 12;
  const uint16_t x = RandomX();
  FloodFill(x, RandomY());
}

void Main() {
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program requires a register-compatible VGA-board !");
    rt::Halt(1);
  }
  if (!InitSuperVga(0)) {
    InitUnchained();
    SetMode(7);
  }
  rt::Randomize();
  do {
    DrawPass();
  } while (rt::ReadKey() != kEscape);
  RestoreTextMode();
}

}  // namespace

namespace drawdemo {

platform::Program Program() { return {"drawdemo", {InitColorIo, InitModes}, Main}; }

}  // namespace drawdemo
