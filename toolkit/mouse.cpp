#include "toolkit/mouse.h"

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/core/registers.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/heap.h"
#include "toolkit/image.h"
#include "toolkit/modes.h"

using platform::FarPtr;
using platform::Registers;
namespace rt = platform::runtime;

uint8_t MousePresent = 0;
uint8_t PointerColor = 15;
uint8_t PointerStyle = 0;
FarPtr PointerShape;
FarPtr PointerBackground;
platform::Shared<uint16_t> PointerX, PointerY;
platform::Shared<uint16_t> MickeyX, MickeyY;
platform::Shared<uint16_t> MickeyOriginX, MickeyOriginY;
platform::Shared<uint16_t> MouseRatioX = 1024, MouseRatioY = 1024;
platform::Shared<uint8_t> PointerVisible;

namespace {

constexpr uint8_t kMouseService = 0x33;
constexpr uint16_t kReset = 0x0000;
constexpr uint16_t kPositionAndButtons = 0x0003;
constexpr uint16_t kExchangeHandler = 0x0014;
constexpr uint16_t kPositionChanges = 0x0001;  // event mask: motion only

// The built-in arrow, hot spot at its top-left pixel.
constexpr uint16_t kArrowWidth = 4;
constexpr uint16_t kArrowHeight = 8;
constexpr uint8_t kArrow[kArrowWidth * kArrowHeight] = {
    1, 0, 0, 0,  //
    1, 1, 0, 0,  //
    1, 1, 1, 0,  //
    1, 1, 1, 1,  //
    1, 1, 1, 0,  //
    1, 0, 1, 0,  //
    0, 0, 1, 1,  //
    0, 0, 0, 1,  //
};
constexpr uint16_t kArrowBytes = kImagePixels + sizeof kArrow;

rt::ExitProcedure saved_exit_proc = nullptr;
uint16_t saved_event_mask = 0;
FarPtr saved_event_handler;

void CallDriver(Registers& regs) { platform::Intr(kMouseService, regs); }

uint8_t VisualPage() {
  const uint16_t paragraphs = ScreenState.PageParagraphs;
  if (paragraphs == 0) return 0;  // no mode entered yet: everything is page 0
  return static_cast<uint8_t>(static_cast<uint16_t>(ScreenState.VisualSegment - 0xA000) /
                              paragraphs);
}

// Keeps count - origin within 0 .. ratio - 1 by moving the origin.
void SlideWindow(uint16_t count, platform::Shared<uint16_t>& origin, uint16_t ratio) {
  const auto d = static_cast<uint16_t>(count - origin);
  if (static_cast<int16_t>(d) < 0) {
    origin = count;
  } else if (d >= ratio) {
    origin = static_cast<uint16_t>(count - ratio + 1);
  }
}

// The window offset scaled to `pixels` columns or rows, kept to 16 bits.
uint16_t WindowPosition(uint16_t count, uint16_t origin, uint16_t pixels, uint16_t ratio) {
  if (ratio == 0) return 0;
  const uint32_t d = static_cast<uint16_t>(count - origin);
  return static_cast<uint16_t>(d * pixels / ratio);
}

void DrawPointer() {
  const uint8_t colour = ScreenState.DrawColor;
  const uint8_t page = ScreenState.ActivePage;
  SetActivePage(VisualPage());
  ScreenState.DrawColor = PointerColor;
  const uint16_t mickey_x = MickeyX, mickey_y = MickeyY;
  const uint16_t ratio_x = MouseRatioX, ratio_y = MouseRatioY;
  SlideWindow(mickey_x, MickeyOriginX, ratio_x);
  SlideWindow(mickey_y, MickeyOriginY, ratio_y);
  const uint16_t x =
      WindowPosition(mickey_x, MickeyOriginX, static_cast<uint16_t>(ScreenState.MaxX + 1), ratio_x);
  const uint16_t y =
      WindowPosition(mickey_y, MickeyOriginY, static_cast<uint16_t>(ScreenState.MaxY + 1), ratio_y);
  const uint16_t w = platform::ReadMem16(PointerShape + kImageWidth);
  const uint16_t h = platform::ReadMem16(PointerShape + kImageHeight);
  GetImage(x, y, static_cast<uint16_t>(x + w - 1), static_cast<uint16_t>(y + h - 1),
           PointerBackground);
  PointerX = x;
  PointerY = y;
  if (PointerStyle == 0) {
    PutImageSolid(x, y, PointerShape);
  } else if (PointerStyle == 1) {
    PutImageTransparent(x, y, PointerShape);
  }
  SetActivePage(page);
  ScreenState.DrawColor = colour;
}

void RestorePointerBackground() {
  const uint8_t page = ScreenState.ActivePage;
  SetActivePage(VisualPage());
  PutImage(PointerX, PointerY, PointerBackground);
  SetActivePage(page);
}

// Called by the driver with a far call on every movement; SI and DI carry the
// running mickey counts. It hands every register back as the driver passed it.
void MouseEventHandler(Registers& regs) {
  const Registers saved = regs;
  MickeyX = saved.si;
  MickeyY = saved.di;
  if (PointerVisible == 1) {
    RestorePointerBackground();
    DrawPointer();
  }
  regs = saved;
}

void ExchangeHandler(uint16_t& mask, FarPtr& handler) {
  Registers regs;
  regs.ax = kExchangeHandler;
  regs.cx = mask;
  regs.es = handler.seg;
  regs.dx = handler.ofs;
  CallDriver(regs);
  mask = regs.cx;
  handler = FarPtr{regs.es, regs.dx};
}

uint8_t ResetDriver() {
  Registers regs;
  regs.ax = kReset;
  CallDriver(regs);
  return regs.al();
}

void MouseExitProc() {
  rt::ExitProc() = saved_exit_proc;
  ExchangeHandler(saved_event_mask, saved_event_handler);
  ResetDriver();
}

}  // namespace

void InitMouse() {
  MousePresent = ResetDriver();
  // The arrow would be initialised data of the program; it lives on the heap
  // here so that it has an address in the PC's memory.
  rt::GetMem(PointerBackground, kPointerBackgroundBytes);
  rt::GetMem(PointerShape, kArrowBytes);
  platform::WriteMem16(PointerShape + kImageWidth, kArrowWidth);
  platform::WriteMem16(PointerShape + kImageHeight, kArrowHeight);
  platform::WriteMem16(PointerShape + kImageCount, kArrowWidth * kArrowHeight);
  for (uint16_t i = 0; i < sizeof kArrow; ++i) {
    platform::WriteMem8(PointerShape + kImagePixels + i, kArrow[i]);
  }
  PointerVisible = 0;
  MouseRatioX = 1024;
  MouseRatioY = 1024;
  saved_event_mask = 0;
  saved_event_handler = FarPtr{};
  if (MousePresent != 0) {
    saved_event_mask = kPositionChanges;
    saved_event_handler =
        platform::Machine::Current().AddressOf(MouseEventHandler, "mouse pointer event handler");
    ExchangeHandler(saved_event_mask, saved_event_handler);
  }
  saved_exit_proc = rt::ExitProc();
  rt::ExitProc() = MouseExitProc;
}

void ShowPointer() {
  // Before InitMouse there are no blocks: the nil pointers would put the
  // saved pixels over the interrupt vectors.
  if (PointerVisible != 0 || PointerBackground.null() || PointerShape.null()) return;
  DrawPointer();
  PointerVisible = 1;
}

void HidePointer() {
  if (PointerVisible == 0) return;
  PointerVisible = 0;
  RestorePointerBackground();
}

void GetMousePos(uint16_t& X, uint16_t& Y) {
  X = PointerX;
  Y = PointerY;
}

uint8_t GetMouseButtons() {
  Registers regs;
  regs.ax = kPositionAndButtons;
  CallDriver(regs);
  return regs.bl();
}

void SetMouseRatio(uint16_t RatioX, uint16_t RatioY) {
  platform::Cli();
  const uint16_t mickey_x = MickeyX, mickey_y = MickeyY;
  MickeyOriginX = static_cast<uint16_t>(
      mickey_x - WindowPosition(mickey_x, MickeyOriginX, RatioX, MouseRatioX));
  MickeyOriginY = static_cast<uint16_t>(
      mickey_y - WindowPosition(mickey_y, MickeyOriginY, RatioY, MouseRatioY));
  MouseRatioX = RatioX;
  MouseRatioY = RatioY;
  platform::Sti();
}
