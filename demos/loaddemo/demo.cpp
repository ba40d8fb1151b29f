// loaddemo: a picture loaded into the 320x400 planar mode while the palette
// is black, faded in, and after a key faded to white, cleared and faded out.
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
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program requires a VGA-board !");
    return;
  }
  InitUnchained();
  SetMode(6);  // 320x400: one picture row per scan line
  FadeToBlack(0);
  const bool loaded = LoadGif("LOADDEMO.GIF", 0, Palette) == kGifOk;
  if (loaded) {
    FadeToPalette(Palette, 0, 255, 1500);
    rt::ReadKey();
    FadeToColor(63, 63, 63, 500);
    ClearPage();  // colour 0 is white by now: the eye sees no change
    FadeToBlack(100);
  }
  RestoreTextMode();
  if (!loaded) rt::WriteLn("LOADDEMO.GIF: ", GifProblemText(GifReport));
}

}  // namespace

namespace loaddemo {

platform::Program Program() { return {"loaddemo", {InitColorIo, InitModes}, Main}; }

}  // namespace loaddemo
