// pages_sprite_flip: smooth animation by page flipping. A 320x240 screen has
// three pages of video memory. Page 2 holds the background, drawn once; every
// frame copies it onto the page that is not on display, puts the sprite on top
// and then shows that page, which the VGA takes at the next vertical retrace:
// the eye never sees a half-drawn frame.
//
// Shows: SetMode, SetActivePage, CopyPage, ShowPage (which waits for the
// retrace), PutPixel, GetImage and PutImageTransparent. Any key ends it.
#include <cstdint>

#include "platform/program.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/image.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"

namespace rt = platform::runtime;

namespace {

constexpr uint8_t kBackgroundPage = 2;
constexpr uint16_t kSize = 16;  // the sprite is 16x16 pixels
// Colours of the BIOS's default palette.
constexpr uint8_t kWhite = 15, kFirstGrey = 16, kRed = 40, kGreen = 2;

// The sprite's pixel at (X, Y): a red ball with a white highlight; 0 (clear) around it.
uint8_t BallPixel(int X, int Y) {
  const int DX = 2 * X - 15, DY = 2 * Y - 15;  // twice the distance from the centre
  if (DX * DX + DY * DY > 15 * 15) return 0;
  const int HX = 2 * X - 9, HY = 2 * Y - 9;  // the highlight, up and left of the centre
  return HX * HX + HY * HY <= 16 ? kWhite : kRed;
}

void Main() {
  InitUnchained();
  SetMode(3);  // 320x240: pages 0, 1 and 2

  // 1. The background, once, on page 2: a sky of greys getting lighter, then grass.
  SetActivePage(kBackgroundPage);
  for (uint16_t Y = 0; Y < 200; ++Y) {
    ScreenState.DrawColor = static_cast<uint8_t>(kFirstGrey + Y * 16 / 200);
    DrawHLine(0, Y, 319);
  }
  ScreenState.DrawColor = kGreen;
  FillBox(0, 200, 319, 239);
  DrawString(72, 220, "Any key ends the show", kWhite, kGreen);

  // 2. The sprite: drawn pixel by pixel in a corner of page 0, then taken into
  //    an image block in memory (6 header bytes and the pixels).
  SetActivePage(0);
  for (uint16_t Y = 0; Y < kSize; ++Y) {
    for (uint16_t X = 0; X < kSize; ++X) PutPixel(X, Y, BallPixel(X, Y));
  }
  const platform::FarPtr Ball = SafeGetMem(kImagePixels + kSize * kSize);
  if (Ball.null()) {
    RestoreTextMode();
    return;
  }
  GetImage(0, 0, kSize - 1, kSize - 1, Ball);

  // 3. The loop: one frame per pass, until a key is pressed.
  int X = 20, Y = 30, DX = 3, DY = 2;
  while (!rt::KeyPressed()) {
    const auto Hidden = static_cast<uint8_t>(ScreenState.ActivePage ^ 1);  // 0 <-> 1
    CopyPage(kBackgroundPage, Hidden);  // four pixels a byte, through the latches
    SetActivePage(Hidden);              // where PutImageTransparent draws
    PutImageTransparent(static_cast<uint16_t>(X), static_cast<uint16_t>(Y), Ball);
    ShowPage(Hidden);  // returns once the retrace has begun: now on display

    if (X + DX < 0 || X + DX > 320 - kSize) DX = -DX;  // bounce inside the sky
    if (Y + DY < 0 || Y + DY > 200 - kSize) DY = -DY;
    X += DX;
    Y += DY;
  }

  // 4. Clean up: the key, and back to text mode. The heap goes with the program.
  rt::ReadKey();
  RestoreTextMode();
}

}  // namespace

int main() {
  return platform::RunProgram({"pages_sprite_flip", {InitColorIo, InitModes, InitImage}, Main});
}
