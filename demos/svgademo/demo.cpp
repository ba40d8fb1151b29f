// svgademo: a 640x400 picture in the SuperVGA planar mode, loaded while every
// colour is blue, faded in from blue and, after a key, out to black.
#include "demo.h"

#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

RgbPalette Palette;

void Main() {
  // Has512K stays false: one page in the 64 KB window.
  if (!InitSuperVga(0)) {
    rt::WriteLn("Sorry. No SuperVGA support for this board");
    return;
  }
  FadeToColor(0, 0, 63, 0);
  const bool loaded = LoadGif("SUPERVGA.GIF", 0, Palette) == kGifOk;
  if (loaded) {
    FadeToPalette(Palette, 0, 255, 500);
    rt::ReadKey();
    FadeToBlack(500);
  }
  RestoreTextMode();
  if (!loaded) rt::WriteLn("SUPERVGA.GIF: ", GifProblemText(GifReport));
}

}  // namespace

namespace svgademo {

platform::Program Program() { return {"svgademo", {InitColorIo, InitModes}, Main}; }

}  // namespace svgademo
