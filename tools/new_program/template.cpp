// template_program: a program of your own, made by ./unchained new. It opens
// a 320x240 screen of 256 colours, draws a tunnel of rainbow frames with a
// greeting, waits for a key and goes back to text mode. Change anything, then
// ./unchained run template_program builds it and runs it again.
#include <cstdint>

#include "platform/program.h"
#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

constexpr const char* kName = "template_program";
constexpr uint8_t kBlack = 254, kWhite = 255;

// 0 up to 63 and back down as V goes round 0..255: one smooth DAC component.
uint8_t Triangle(int V) { return static_cast<uint8_t>(V < 128 ? V / 2 : (255 - V) / 2); }

void Main() {
  if (!ScreenState.VgaPresent) {  // the units have looked for a VGA already
    rt::WriteLn("This program needs a VGA board.");
    return;
  }
  InitUnchained();  // 320x200 in 256 colours, unchained: four planes, several pages
  SetMode(3);       // 320x240: square pixels on a 4:3 screen

  // Our own colours: red, green and blue rise and fall a third of a turn apart.
  RgbPalette Pal;
  for (int I = 0; I < 256; ++I) {
    Pal[I] = {Triangle(I), Triangle((I + 85) % 256), Triangle((I + 170) % 256)};
  }
  Pal[kBlack] = {0, 0, 0};
  Pal[kWhite] = {63, 63, 63};
  SetPalette(Pal, 0, 255);

  // 120 boxes, each one pixel smaller all round: frames of colours 0, 2, 4, ...
  for (uint16_t I = 0; I < 120; ++I) {
    ScreenState.DrawColor = static_cast<uint8_t>(2 * I);
    FillBox(I, I, static_cast<uint16_t>(319 - I), static_cast<uint16_t>(239 - I));
  }
  DrawString(40, 104, "Hello! This is", kWhite, kBlack);
  DrawString(40, 116, kName, kWhite, kBlack);
  DrawString(40, 128, "Press a key to end.", kWhite, kBlack);

  rt::ReadKey();      // wait for a key
  RestoreTextMode();  // and give the screen back as we found it
}

}  // namespace

int main() { return platform::RunProgram({kName, {InitColorIo, InitModes}, Main}); }
