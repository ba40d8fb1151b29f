// pagedemo: the two pages of the SuperVGA 640x400 mode on a 512 KB board. Page
// 1 gets a heading, a picture and a chart of all 256 colours, page 0 a copy of
// it; each is labelled with its number, and the two are flipped twice a second
// until a key is pressed.
#include "demo.h"

#include <string>
#include <string_view>

#include "platform/runtime/console.h"
#include "platform/runtime/delay.h"
#include "platform/runtime/key_input.h"
#include "toolkit/colorio.h"
#include "toolkit/draw.h"
#include "toolkit/gif.h"
#include "toolkit/modes.h"
#include "toolkit/palette.h"

namespace rt = platform::runtime;

namespace {

RgbPalette Pal;

constexpr const char* kHeading =
    " This is a demo for two-page SuperVGA 640x400x256 graphics mode. ";

// "THIS IS PAGE 0" and "THIS IS PAGE 1" in line-drawing characters, three rows each.
constexpr std::u8string_view kPageLabels[2][3] = {
    {u8"┌┬┐┬ ┬┬┌─┐ ┬┌─┐ ┌─┐┌─┐┌─┐┌── ┌─┐", u8" │ ├─┤│└─┐ │└─┐ ├─┘├─┤│─┐├── │ │",
     u8" ┴ ┴ ┴┴└─┘ ┴└─┘ ┴  ┴ ┴└─┘└── └─┘"},
    {u8"┌┬┐┬ ┬┬┌─┐ ┬┌─┐ ┌─┐┌─┐┌─┐┌──  ┐ ", u8" │ ├─┤│└─┐ │└─┐ ├─┘├─┤│─┐├──  │ ",
     u8" ┴ ┴ ┴┴└─┘ ┴└─┘ ┴  ┴ ┴└─┘└──  ┴ "},
};

// The labels in the ROM font's code page 437: the box-drawing characters used
// above, everything else passed through as ASCII.
std::string Cp437(std::u8string_view text) {
  struct Box {
    char32_t code_point;
    char cp437;
  };
  static constexpr Box kBoxes[] = {{U'─', '\xC4'}, {U'│', '\xB3'}, {U'┌', '\xDA'}, {U'┐', '\xBF'},
                                   {U'└', '\xC0'}, {U'┘', '\xD9'}, {U'├', '\xC3'}, {U'┤', '\xB4'},
                                   {U'┬', '\xC2'}, {U'┴', '\xC1'}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Every box-drawing character is three bytes of UTF-8 (U+2500 block).
    const char32_t code = (char32_t{lead & 0x0Fu} << 12) |
                          (char32_t{static_cast<unsigned char>(text[i + 1]) & 0x3Fu} << 6) |
                          char32_t{static_cast<unsigned char>(text[i + 2]) & 0x3Fu};
    i += 3;
    for (const Box& box : kBoxes) {
      if (box.code_point == code) out += box.cp437;
    }
  }
  return out;
}

void DrawPageLabel(uint8_t Page, uint8_t Fore) {
  for (uint16_t row = 0; row < 3; ++row) {
    DrawString(200, static_cast<uint16_t>(340 + 8 * row), Cp437(kPageLabels[Page][row]), Fore, 127);
  }
}

void Main() {
  if (!ScreenState.VgaPresent) {
    rt::WriteLn("This program requires a VGA-board !");
    return;
  }
  rt::WriteLn("THIS PROGRAM DEMONSTRATES KAVELORN' 2-PAGE 640x400x256 SVGA MODE");
  rt::WriteLn(" A REGISTER-COMPATIBLE VGA-BOARD WITH AT LEAST 512k IS REQUIRED ");
  rt::WriteLn("  PRESS Y TO CONTINUE THIS PROGRAM OR ANY OTHER KEY TO CANCEL.  ");
  if (rt::UpCase(rt::ReadKey()) != 'Y') return;
  ScreenState.Has512K = true;
  if (!InitSuperVga(0)) return;
  // Row 600 is row 200 of page 1: pages lie 400 rows of 160 bytes apart.
  if (LoadGif("SVGAPAGE.GIF", 600, Pal) != kGifOk) {
    RestoreTextMode();
    rt::WriteLn("SVGAPAGE.GIF: ", GifProblemText(GifReport));
    return;
  }
  SetActivePage(1);
  SetPalette(Pal, 0, 255);
  DrawString(64, 0, kHeading, 160, 96);
  // Eight rows of 32 squares of 16x16 on a 20-pixel grid, colour 0 at the top left.
  for (uint16_t C = 0; C <= 255; ++C) {
    ScreenState.DrawColor = static_cast<uint8_t>(C);
    const uint16_t X = static_cast<uint16_t>((C % 32) * 20);
    const uint16_t Y = static_cast<uint16_t>((C / 32) * 20 + 20);
    FillBox(X, Y, static_cast<uint16_t>(X + 15), static_cast<uint16_t>(Y + 15));
  }
  CopyPage(1, 0);
  SetActivePage(0);
  DrawPageLabel(0, 191);
  SetActivePage(1);
  DrawPageLabel(1, 128);
  do {
    ShowPage(static_cast<uint8_t>(ScreenState.ActivePage ^ 1));
    rt::Delay(500);
  } while (!rt::KeyPressed());
  rt::ReadKey();
  RestoreTextMode();
}

}  // namespace

namespace pagedemo {

platform::Program Program() { return {"pagedemo", {InitColorIo, InitModes}, Main}; }

}  // namespace pagedemo
