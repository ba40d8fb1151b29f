#include "toolkit/modes.h"

#include "platform/core/bus.h"
#include "platform/runtime/stack.h"
#include "toolkit/vga_ports.h"

using platform::Cli;
using platform::FarPtr;
using platform::In;
using platform::InUntil;
using platform::Intr;
using platform::Out;
using platform::OutW;
using platform::Registers;
using platform::Sti;
using namespace vga_port;

ScreenStateRecord ScreenState;

VerticalTiming VerticalTimings[kVerticalTimingEntries] = {
    {0x80, 0x18D, 0x16A, 0x0E, 0x15D, 0x164, 0x87},  // 350 lines
    {0x40, 0x1BF, 0x19C, 0x0E, 0x18F, 0x196, 0xB9},  // 400 lines
    {0xC0, 0x20F, 0x1EC, 0x0E, 0x1DF, 0x1E6, 0x09},  // 480 lines
    {0xC4, 0x24F, 0x22C, 0x0E, 0x21F, 0x226, 0x49},  // 544 lines, 28 MHz clock
    {0xC4, 0x25F, 0x23C, 0x0E, 0x22F, 0x236, 0x59},  // 560 lines, 28 MHz clock
    {0x40, 0x1BF, 0x19C, 0x0E, 0x18F, 0x196, 0xB9},  // working entry
};

const uint8_t HorizontalTimings[2][6] = {
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x80},  // normal
    {0x6B, 0x59, 0x5A, 0x8E, 0x5E, 0x8E},  // wide, with the 28 MHz clock
};

const uint8_t SuperVgaModes[11] = {0x25, 0x2F, 0x5C, 0x5E, 0x60, 0x61,
                                   0x78, 0x2E, 0x53, 0x2D, 0x32};

namespace {

struct TableMode {
  uint8_t entry;
  uint8_t line_repeat;  // CRTC 09h bits 0-4
  uint16_t max_y;
  uint16_t scan_lines;
};
constexpr TableMode kTableModes[9] = {
    {1, 3, 99, 400},  {0, 1, 174, 350}, {1, 1, 199, 400}, {2, 1, 239, 480}, {3, 1, 271, 544},
    {0, 0, 349, 350}, {1, 0, 399, 400}, {2, 0, 479, 480}, {4, 0, 559, 560},
};

// Indexed registers: one 16-bit write puts the index in the low byte and the
// value in the high byte; a read selects the index and reads the data port.
void WriteReg(uint16_t port, uint8_t index, uint8_t value) {
  OutW(port, static_cast<uint16_t>(index | (value << 8)));
}
uint8_t ReadReg(uint16_t port, uint8_t index) {
  Out(port, index);
  return In(static_cast<uint16_t>(port + 1));
}
// Read-modify-write of the data port: keep the bits in `keep`, then or in `set`.
void ModifyReg(uint16_t port, uint8_t index, uint8_t keep, uint8_t set) {
  Out(port, index);
  const auto data = static_cast<uint16_t>(port + 1);
  Out(data, static_cast<uint8_t>((In(data) & keep) | set));
}

uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t Bit(uint16_t v, int bit, int to) { return static_cast<uint8_t>(((v >> bit) & 1) << to); }

void WriteAttribute(uint8_t value) {
  Cli();
  In(kInputStatus1);  // back to the index state
  Out(kAttribute, value);
  Sti();
}

void WaitRetraceEnd() { InUntil(kInputStatus1, kRetraceBit, 0); }
void WaitRetraceStart() { InUntil(kInputStatus1, kRetraceBit, kRetraceBit); }

void WriteStartAddress(uint16_t start) {
  Cli();
  WriteReg(kCrtc, kCrtcStartHigh, static_cast<uint8_t>(start >> 8));
  WriteReg(kCrtc, kCrtcStartLow, Low(start));
  Sti();
}

uint8_t ClampPage(uint8_t page) {
  return page > ScreenState.LastPage ? ScreenState.LastPage : page;
}

uint16_t PageSegment(uint8_t page) {
  return static_cast<uint16_t>(0xA000 + page * ScreenState.PageParagraphs);
}

// The page that begins at or before paragraph offset `old`, as the geometry now stands.
void SelectPageAt(uint16_t old) {
  uint8_t page = 0;
  if (ScreenState.PageParagraphs != 0) page = Low(old / ScreenState.PageParagraphs);
  SetActivePage(ClampPage(page));
}

FarPtr PixelAddress(uint16_t x, uint16_t y) {
  const auto offset = static_cast<uint16_t>(x / 4 + y * (ScreenState.LineWidth / 4));
  return FarPtr{ScreenState.ActiveSegment, offset};
}

// The state a mode entry leaves: page 0 active, a width x height picture on
// 400 scan lines, and the page geometry that follows from it.
void EnterMode(int8_t mode, uint16_t width, uint16_t height, bool super) {
  ScreenState.ActivePage = 0;
  ScreenState.ActiveSegment = 0xA000;
  ScreenState.ModeNumber = mode;
  ScreenState.MaxX = static_cast<uint16_t>(width - 1);
  ScreenState.MaxY = static_cast<uint16_t>(height - 1);
  ScreenState.LineWidth = width;
  ScreenState.PageHeight = height;
  ScreenState.ScanLines = 400;
  ScreenState.SuperVga = super;
  ComputePageGeometry();
}

bool TryVideoCall(uint16_t a, uint16_t b) {
  Registers r;
  r.ax = a;
  r.bx = b;
  Intr(0x10, r);
  platform::runtime::StackBuffer buffer(64);
  Registers state;
  state.ax = 0x1B00;
  state.bx = 0;
  state.es = buffer.ptr().seg;
  state.di = buffer.ptr().ofs;
  Intr(0x10, state);
  if (state.al() != 0x1B) return false;
  if (b == 0 && platform::ReadMem8(buffer.ptr() + 4) != Low(a)) return false;
  if (platform::ReadMem16(buffer.ptr() + 5) != 80) return false;  // 80 columns of 8 pixels
  if (!(ReadReg(kGraphics, kGcMisc) & 0x01)) return false;        // graphics mode
  if (!(ReadReg(kGraphics, kGcMode) & 0x40)) return false;        // 256-colour output
  return true;
}

bool SearchSuperVgaMode() {
  if (TryVideoCall(0x4F02, 0x0100)) return true;  // VESA 640x400x256
  for (uint8_t mode : SuperVgaModes) {
    if (TryVideoCall(mode, 0)) return true;
  }
  if (TryVideoCall(0x0070, 0x0014)) return true;
  if (TryVideoCall(0x6F05, 0x0066)) return true;
  if (TryVideoCall(0x4F02, 0x0201)) return true;
  for (uint16_t mode = 0x14; mode <= 0xFF; ++mode) {
    if (TryVideoCall(mode, 0)) return true;
  }
  return false;
}

}  // namespace

void InitModes() {
  ScreenState.DrawColor = 15;
  Registers r;
  r.ax = 0x1A00;
  Intr(0x10, r);
  const uint8_t code = r.bl();
  ScreenState.VgaPresent =
      r.al() == 0x1A && (code == 0x07 || code == 0x08 || (code >= 0x0A && code <= 0x0C));
}

void RestoreTextMode() {
  Registers r;
  r.ax = ScreenState.SavedMode;
  Intr(0x10, r);
  ScreenState.LastPage = 0;
  ScreenState.PageParagraphs = 0;
  ScreenState.PageBytes = 0;
}

void UnchainVga(bool Clear) {
  WriteAttribute(0x1F);                       // palette address source off: the screen goes blank
  ModifyReg(kGraphics, kGcMode, 0xEF, 0x00);  // host odd/even off
  ModifyReg(kGraphics, kGcMisc, 0xFD, 0x00);  // chain odd/even off
  ModifyReg(kSequencer, kSeqMemoryMode, 0xF7, 0x04);  // chain-4 off, odd/even disabled
  ModifyReg(kCrtc, kCrtcUnderline, 0xBF, 0x00);       // doubleword addressing off
  ModifyReg(kCrtc, kCrtcModeControl, 0xFF, 0x40);     // byte addressing
  // The Map Mask still enables all planes, as the BIOS mode set left it.
  if (Clear) platform::FillMem16(FarPtr{0xA000, 0}, 32768, 0);
  if (ScreenState.Has512K) {
    ModifyReg(kGraphics, kGcMisc, 0xF3, 0x00);  // memory map A000h-BFFFh, 128 KB
    platform::FillMem16(FarPtr{0xB000, 0}, 32768, 0);
  }
  WriteAttribute(0x20);  // palette address source on: the screen shows again
}

void InitUnchained() {
  Registers r;
  r.ax = 0x0F00;
  Intr(0x10, r);
  ScreenState.SavedMode = r.al();
  r = Registers{};
  r.ax = 0x0013;
  Intr(0x10, r);
  UnchainVga(true);
  // Page geometry 16000 bytes, 1000 paragraphs, pages 0 to 3.
  EnterMode(2, 320, 200, false);
}

void ComputePageGeometry() {
  ScreenState.PageBytes =
      static_cast<uint16_t>((ScreenState.LineWidth / 4) * ScreenState.PageHeight);
  ScreenState.PageParagraphs = ScreenState.PageBytes / 16;
  // No reachable geometry has a page under 16 bytes; an empty one gives a single page.
  const uint16_t pages = ScreenState.PageParagraphs ? 4096 / ScreenState.PageParagraphs : 1;
  ScreenState.LastPage = Low(static_cast<uint16_t>(pages - 1));
  if (ScreenState.Has512K && ScreenState.SuperVga) ++ScreenState.LastPage;
}

void LoadVerticalTiming(uint8_t Entry) {
  const VerticalTiming& t = VerticalTimings[Entry % kVerticalTimingEntries];
  Cli();
  Out(kMiscWrite, static_cast<uint8_t>((In(kMiscRead) & 0x33) | Low(t.MiscOutput)));
  ModifyReg(kCrtc, kCrtcRetraceEnd, 0x7F, 0x00);  // unprotect CRTC 00h-07h
  uint8_t overflow = ReadReg(kCrtc, 0x07);
  WriteReg(kCrtc, 0x06, Low(t.VerticalTotal));
  overflow = static_cast<uint8_t>((overflow & ~0x21) | Bit(t.VerticalTotal, 8, 0) |
                                  Bit(t.VerticalTotal, 9, 5));
  WriteReg(kCrtc, 0x07, overflow);
  WriteReg(kCrtc, 0x10, Low(t.RetraceStart));
  overflow = static_cast<uint8_t>((overflow & ~0x84) | Bit(t.RetraceStart, 8, 2) |
                                  Bit(t.RetraceStart, 9, 7));
  WriteReg(kCrtc, 0x07, overflow);
  ModifyReg(kCrtc, kCrtcRetraceEnd, 0x70, static_cast<uint8_t>(t.RetraceEnd & 0x0F));
  WriteReg(kCrtc, 0x12, Low(t.DisplayEnd));
  overflow =
      static_cast<uint8_t>((overflow & ~0x42) | Bit(t.DisplayEnd, 8, 1) | Bit(t.DisplayEnd, 9, 6));
  WriteReg(kCrtc, 0x07, overflow);
  WriteReg(kCrtc, 0x15, Low(t.BlankStart));
  overflow = static_cast<uint8_t>((overflow & ~0x08) | Bit(t.BlankStart, 8, 3));
  WriteReg(kCrtc, 0x07, overflow);
  ModifyReg(kCrtc, kCrtcMaxScanLine, 0xDF, Bit(t.BlankStart, 9, 5));
  WriteReg(kCrtc, 0x16, Low(t.BlankEnd));
  ModifyReg(kCrtc, kCrtcRetraceEnd, 0xFF, 0x80);  // protection on again
  Sti();
}

void SetMode(int8_t Number) {
  if (Number == ScreenState.ModeNumber) return;
  if (ScreenState.SuperVga && Number > 6) return;
  if (Number == 9) return;
  const auto old = static_cast<uint16_t>(ScreenState.ActivePage * ScreenState.PageParagraphs);
  if (Number >= 0 && Number <= 8) {
    const TableMode& mode = kTableModes[Number];
    LoadVerticalTiming(mode.entry);
    // Line repeat in bits 0-4, bits 5 and 6 kept, double scanning (bit 7) off.
    ModifyReg(kCrtc, kCrtcMaxScanLine, 0x60, mode.line_repeat);
    ScreenState.MaxY = mode.max_y;
    ScreenState.ScanLines = mode.scan_lines;
  }
  ScreenState.LineWidth = 320;
  ScreenState.PageHeight = static_cast<uint16_t>(ScreenState.MaxY + 1);
  ComputePageGeometry();
  ScreenState.ModeNumber = Number;
  SelectPageAt(old);
}

void SetActivePage(uint8_t Page) {
  const uint8_t p = ClampPage(Page);
  ScreenState.ActivePage = p;
  ScreenState.ActiveSegment = PageSegment(p);
}

void ShowPage(uint8_t Page) {
  const uint8_t p = ClampPage(Page);
  ScreenState.ActivePage = p;
  ScreenState.ActiveSegment = PageSegment(p);
  ScreenState.VisualSegment = ScreenState.ActiveSegment;
  WriteStartAddress(static_cast<uint16_t>(p * ScreenState.PageParagraphs * 16));
  WaitRetraceEnd();
  WaitRetraceStart();
}

void CopyPage(uint8_t Source, uint8_t Dest) {
  const FarPtr from{PageSegment(ClampPage(Source)), 0};
  const FarPtr to{PageSegment(ClampPage(Dest)), 0};
  Cli();
  WriteReg(kSequencer, kSeqMapMask, 0x0F);
  const uint8_t mode = ReadReg(kGraphics, kGcMode);
  Out(kGraphicsData, static_cast<uint8_t>((mode & 0xF4) | 0x01));  // write mode 1
  // Each byte read fills the four latches and each write stores them: four pixels a byte.
  platform::CopyMem8(to, from, ScreenState.PageBytes);
  WriteReg(kGraphics, kGcMode, mode);
  Sti();
}

void SetDisplayStart(uint16_t Start, uint8_t Pan) {
  WriteStartAddress(Start);
  WaitRetraceEnd();  // these reads also put port 3C0h into its index state
  Cli();
  Out(kAttribute, 0x33);  // index 13h (pel panning) with the screen kept on
  Out(kAttribute, static_cast<uint8_t>((Pan & 7) * 2));
  Sti();
  WaitRetraceStart();
}

bool InitSuperVga(uint8_t BiosMode) {
  const bool found = BiosMode != 0 ? TryVideoCall(BiosMode, 0) : SearchSuperVgaMode();
  if (!found) {
    Registers r;
    r.ax = 0x0003;
    Intr(0x10, r);
    return false;
  }
  SetMode(6);
  ModifyReg(kGraphics, kGcMode, 0xFC, 0x00);  // write mode 0
  ModifyReg(kGraphics, kGcMode, 0xF7, 0x00);  // read mode 0
  WriteReg(kGraphics, kGcEnableSetReset, 0x00);
  WriteReg(kGraphics, kGcDataRotate, 0x00);
  WriteReg(kGraphics, kGcBitMask, 0xFF);
  WriteReg(kCrtc, kCrtcOffset, 0x50);  // 160-byte lines with byte addressing
  UnchainVga(true);
  EnterMode(6, 640, 400, true);
  return true;
}

void PutPixel(uint16_t X, uint16_t Y, uint8_t Colour) {
  WriteReg(kSequencer, kSeqMapMask, static_cast<uint8_t>(1 << (X & 3)));
  platform::WriteMem8(PixelAddress(X, Y), Colour);
}

uint8_t GetPixel(uint16_t X, uint16_t Y) {
  WriteReg(kGraphics, kGcReadMap, static_cast<uint8_t>(X & 3));
  return platform::ReadMem8(PixelAddress(X, Y));
}

void ClearPage() {
  WriteReg(kSequencer, kSeqMapMask, 0x0F);
  platform::FillMem16(FarPtr{ScreenState.ActiveSegment, 0}, ScreenState.PageBytes / 2, 0);
}

void SetPlaneMask(uint8_t Mask) { WriteReg(kSequencer, kSeqMapMask, Mask); }

void SetModeSize(uint16_t Width, uint16_t Height) {
  const auto w = static_cast<uint16_t>((Width + 7) & ~7);
  const bool super = ScreenState.SuperVga;
  if (super ? (w < 480 || w > 720) : (w < 240 || w > 360)) return;
  if (Height < 10 || Height > 560 || (super && Height > 400)) return;
  const bool wide = super ? w > 640 : w > 320;
  const uint16_t per_char = super ? 8 : 4;
  const auto chars = static_cast<uint16_t>(w / per_char);

  ModifyReg(kCrtc, kCrtcRetraceEnd, 0x7F, 0x00);
  const uint8_t* timing = HorizontalTimings[wide ? 1 : 0];
  for (uint8_t i = 0; i < 6; ++i) WriteReg(kCrtc, i, timing[i]);
  ModifyReg(kCrtc, kCrtcRetraceEnd, 0x7F, 0x00);
  WriteReg(kCrtc, 0x01, Low(static_cast<uint16_t>(chars - 1)));
  WriteReg(kCrtc, 0x02, Low(chars));
  const auto shift = static_cast<uint16_t>(((wide ? 90 : 80) - chars) / 2);
  // Moving the horizontal retrace centres the narrower picture.
  WriteReg(kCrtc, 0x04, Low(static_cast<uint16_t>(ReadReg(kCrtc, 0x04) - shift)));
  ModifyReg(kCrtc, kCrtcRetraceEnd, 0xFF, 0x80);

  // The vertical entry and line repeat that leave the fewest scan lines unused.
  uint8_t best = 0;
  uint16_t factor = 0, used = 0;
  const uint8_t candidates = super ? 3 : 5;
  for (uint8_t i = 0; i < candidates; ++i) {
    const auto lines = static_cast<uint16_t>(VerticalTimings[i].DisplayEnd + 1);
    uint16_t k = static_cast<uint16_t>(lines / Height);
    if (k > 32) k = 32;
    const auto m = static_cast<uint16_t>(k * Height);
    const auto best_lines = static_cast<uint16_t>(VerticalTimings[best].DisplayEnd + 1);
    if (static_cast<uint16_t>(lines - m) < static_cast<uint16_t>(best_lines - used) ||
        factor == 0) {
      best = i;
      factor = k;
      used = m;
    }
  }
  ModifyReg(kCrtc, kCrtcMaxScanLine, 0x60, Low(static_cast<uint16_t>(factor - 1)));
  VerticalTiming& work = VerticalTimings[5];
  work = VerticalTimings[best];
  const auto unused = static_cast<uint16_t>(work.DisplayEnd - used + 1);
  work.RetraceStart = static_cast<uint16_t>(work.RetraceStart - unused / 2);
  work.BlankStart = static_cast<uint16_t>(work.BlankStart - unused);
  work.DisplayEnd = static_cast<uint16_t>(used - 1);
  LoadVerticalTiming(5);

  if (wide) {
    WriteReg(kSequencer, kSeqReset, 0x01);  // synchronous reset around the clock change
    Out(kMiscWrite, static_cast<uint8_t>((In(kMiscRead) & 0xF3) | 0x04));  // 28 MHz clock
    WriteReg(kSequencer, kSeqReset, 0x03);
  }
  const auto old = static_cast<uint16_t>(ScreenState.ActivePage * ScreenState.PageParagraphs);
  ScreenState.MaxX = static_cast<uint16_t>(w - 1);
  ScreenState.MaxY = static_cast<uint16_t>(Height - 1);
  ScreenState.ScanLines = used;
  if (ScreenState.LineWidth < w) {
    ScreenState.LineWidth = w;
    WriteReg(kCrtc, kCrtcOffset, Low(static_cast<uint16_t>(w / 8)));
  }
  ScreenState.PageHeight = Height;
  ComputePageGeometry();
  ScreenState.ModeNumber = 9;
  SelectPageAt(old);
}
