// gif_slideshow_fades: a slide show of GIF pictures. Each picture goes into
// video memory while the palette is all black, so its loading is never seen;
// then the palette fades from black to the picture's own colours, the picture
// stays for three seconds and fades out again. A key shows the next picture
// at once; Escape ends the show.
//
// Shows: LoadGif (the picture into the page, its colours into an RgbPalette),
// FadeToPalette and FadeToBlack, ClearPage, Delay and KeyPressed.
#include <cstdint>

#include "platform/program.h"
#include "platform/runtime/console.h"
#include "platform/runtime/delay.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

constexpr char kEscape = 27;

// The pictures are 320 pixels wide, as wide as the mode's line must be; the
// shorter one goes in the middle of the 400 rows.
struct Slide {
  const char* File;
  uint16_t Row;  // the picture's top row on the screen
};
constexpr Slide kSlides[] = {{"LOADDEMO.GIF", 0}, {"FINDDEMO.GIF", 149}};
constexpr int kSlideCount = sizeof kSlides / sizeof kSlides[0];

RgbPalette Pal;

void Main() {
  InitUnchained();
  SetMode(6);      // 320x400: one picture row per scan line
  FadeToBlack(0);  // every colour black, at once

  bool Quit = false;
  for (int S = 0; !Quit; S = (S + 1) % kSlideCount) {
    // 1. Load behind the black palette: the screen stays black meanwhile.
    ClearPage();
    if (LoadGif(kSlides[S].File, kSlides[S].Row, Pal) != kGifOk) {
      RestoreTextMode();
      rt::WriteLn("Cannot show the picture; the demos' data files are in build/data.");
      return;
    }
    // 2. A second from black to the picture's colours, in 64 steps.
    FadeToPalette(Pal, 0, 255, 1000);

    // 3. Three seconds on screen, or less when a key comes.
    uint16_t Shown = 0;
    while (Shown < 3000 && !rt::KeyPressed()) {
      rt::Delay(50);
      Shown += 50;
    }
    if (Shown < 3000) {
      const char Key = rt::ReadKey();
      if (Key == 0) rt::ReadKey();  // a function key comes as two bytes
      Quit = Key == kEscape;
    }

    // 4. Half a second back to black before the next picture.
    FadeToBlack(500);
  }

  // 5. Clean up: back to text mode.
  RestoreTextMode();
}

}  // namespace

int main() { return platform::RunProgram({"gif_slideshow_fades", {InitColorIo, InitModes}, Main}); }
