// hello: a ball bounces over a 320x240 screen. Each frame is drawn on the page
// that is not on display and then shown whole, so nothing ever flickers.
#include <cmath>

#include "platform/program.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"

void Main() {
  InitUnchained();
  SetMode(3);  // 320x240 in 256 colours, pages 0 to 2
  int X = 40, Y = 40, DX = 3, DY = 2;
  while (!platform::runtime::KeyPressed()) {
    SetActivePage(ScreenState.ActivePage ^ 1);  // the hidden page
    ScreenState.DrawColor = 1;                  // the BIOS colours: blue sky,
    FillBox(0, 0, 319, 199);
    ScreenState.DrawColor = 2;  // green grass,
    FillBox(0, 200, 319, 239);
    ScreenState.DrawColor = 14;  // a yellow ball, row by row
    for (int R = -12; R <= 12; ++R) {
      const int W = static_cast<int>(std::sqrt(144 - R * R));
      DrawHLine(X - W, Y + R, X + W);
    }
    DrawString(8, 8, "Hello! Any key ends me.", 15, 1);
    ShowPage(ScreenState.ActivePage);  // on display from the next retrace
    X += DX;
    Y += DY;
    if (X < 16 || X > 303) DX = -DX;  // bounce off the sides
    if (Y < 16 || Y > 187) DY = -DY;  // and off the sky and the grass
  }
  platform::runtime::ReadKey();
  RestoreTextMode();
}

int main() { return platform::RunProgram({"hello", {InitColorIo, InitModes}, Main}); }
