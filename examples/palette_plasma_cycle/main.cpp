// palette_plasma_cycle: animation without drawing. The plasma is drawn once,
// each pixel a colour number worked out from a few sine waves; after that only
// the 256 entries of the palette move, one place a frame, and every colour on
// the screen flows along with them. Changing 768 bytes of the DAC costs far
// less than redrawing 64000 pixels.
//
// Shows: PutPixel in the unchained 320x200 mode, SetPalette (timed to the
// vertical retrace: one step a frame) and RotatePalette. Any key ends it.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/program.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

RgbPalette Pal;
uint8_t Sine[256];  // one turn of a sine wave, scaled to 0..254

// 0 up to 63 and back down as V goes round 0..255: one smooth DAC component.
uint8_t Triangle(int V) { return static_cast<uint8_t>(V < 128 ? V / 2 : (255 - V) / 2); }

// The colour number of the plasma at (X, Y): the mean of four waves, one across,
// one down, one along the diagonal and one in rings round the centre.
uint8_t Plasma(int X, int Y) {
  const int Ring = static_cast<int>(std::sqrt((X - 160) * (X - 160) + (Y - 100) * (Y - 100)) * 3);
  const int Sum =
      Sine[(X * 2) & 255] + Sine[(Y * 3) & 255] + Sine[(X + Y) & 255] + Sine[Ring & 255];
  return static_cast<uint8_t>(Sum / 4);
}

void Main() {
  InitUnchained();  // 320x200 in 256 colours, unchained

  // 1. The palette: red, green and blue rise and fall a third of a turn apart,
  //    so entry 255 runs smoothly on into entry 0.
  for (int I = 0; I < 256; ++I) {
    Pal[I] = {Triangle(I), Triangle((I + 85) % 256), Triangle((I + 170) % 256)};
    Sine[I] = static_cast<uint8_t>(127 + 127 * std::sin(I * 2 * std::numbers::pi / 256));
  }
  SetPalette(Pal, 0, 255);

  // 2. The plasma, once.
  for (uint16_t Y = 0; Y <= ScreenState.MaxY; ++Y) {
    for (uint16_t X = 0; X <= ScreenState.MaxX; ++X) PutPixel(X, Y, Plasma(X, Y));
  }

  // 3. The loop: every entry moves one place down (entry 1 becomes entry 0,
  //    entry 0 goes round to 255) and the whole palette goes to the DAC.
  while (!rt::KeyPressed()) {
    RotatePalette(Pal, 0, 255, 1);
    SetPalette(Pal, 0, 255);
  }

  // 4. Clean up: the key, and back to text mode.
  rt::ReadKey();
  RestoreTextMode();
}

}  // namespace

int main() {
  return platform::RunProgram({"palette_plasma_cycle", {InitColorIo, InitModes}, Main});
}
