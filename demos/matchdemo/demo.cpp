// matchdemo: what nearest-colour matching is good for. The picture's top is
// halved twice below it, once by averaging 2x2 blocks and matching the mean in
// the palette, once by dropping three pixels of four; then the palette is
// remapped onto a ramp of blues by nearest colour and faded to.
#include "demo.h"

#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

RgbPalette Pal;
RgbPalette Ramp;

uint8_t White() { return FindColor(Pal, 63, 63, 63); }

void DrawHalves() {
  for (uint16_t X = 0; X <= 159; ++X) {
    for (uint16_t Y = 0; Y <= 50; ++Y) {
      const uint16_t x2 = static_cast<uint16_t>(2 * X), y2 = static_cast<uint16_t>(2 * Y);
      const uint8_t P[4] = {GetPixel(x2, y2), GetPixel(static_cast<uint16_t>(x2 + 1), y2),
                            GetPixel(x2, static_cast<uint16_t>(y2 + 1)),
                            GetPixel(static_cast<uint16_t>(x2 + 1), static_cast<uint16_t>(y2 + 1))};
      // Sums of four 6-bit components fit a byte (at most 252).
      uint8_t R = 0, G = 0, B = 0;
      for (uint8_t I = 0; I < 4; ++I) {
        R = static_cast<uint8_t>(R + Pal[P[I]].Red);
        G = static_cast<uint8_t>(G + Pal[P[I]].Green);
        B = static_cast<uint8_t>(B + Pal[P[I]].Blue);
      }
      R = static_cast<uint8_t>(R >> 2);
      G = static_cast<uint8_t>(G >> 2);
      B = static_cast<uint8_t>(B >> 2);
      PutPixel(X, static_cast<uint16_t>(Y + 125), FindColor(Pal, R, G, B));
      PutPixel(static_cast<uint16_t>(X + 160), static_cast<uint16_t>(Y + 125), P[0]);
    }
  }
}

void RemapToBlues() {
  for (int I = 0; I <= 255; ++I) Ramp[I] = RgbColor{0, 0, static_cast<uint8_t>(I >> 2)};
  // Every ramp entry has no red or green: each colour keeps only its blue.
  for (int I = 0; I <= 255; ++I) {
    Pal[I] = Ramp[FindColor(Ramp, Pal[I].Red, Pal[I].Green, Pal[I].Blue)];
  }
}

void Main() {
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program requires a VGA board.");
    return;
  }
  InitUnchained();
  FadeToBlack(0);  // the loading is not to be seen
  const bool loaded = LoadGif("FINDDEMO.GIF", 0, Pal) == kGifOk;
  if (loaded) {
    SetPalette(Pal, 0, 255);
    DrawHalves();
    DrawString(96, 105, "ORIGINAL PICTURE", White(), 0);
    DrawString(0, 180, "WITH FINDCOLOR", White(), 0);
    DrawString(160, 180, "WITHOUT FINDCOLOR", White(), 0);
    rt::ReadKey();
    RemapToBlues();
    FadeToPalette(Pal, 0, 255, 1000);
    rt::ReadKey();
  }
  RestoreTextMode();
  if (!loaded) rt::WriteLn("FINDDEMO.GIF: ", GifProblemText(GifReport));
  rt::WriteLn("Picture: a guilloche drawn by the unchained picture tool.");
}

}  // namespace

namespace matchdemo {

platform::Program Program() { return {"matchdemo", {InitColorIo, InitModes}, Main}; }

}  // namespace matchdemo
