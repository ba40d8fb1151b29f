// SVGA256: a BGI driver for VESA boards with 256-colour packed-pixel modes.
// Mode 0 is BIOS mode 13h (320x200); modes 1-3 are the VESA modes 100h
// (640x400), 101h (640x480) and 103h (800x600), drawn through window A.
// The driver refuses a board without a VESA BIOS, whatever the mode.
#include <cstring>

#include "platform/bgi/driver_interface.h"
#include "platform/bgi/svga256/screen.h"

namespace platform::bgi::svga256 {
namespace {

constexpr uint8_t kVideoBios = 0x10;
constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kInfoBlockBytes = 256;  // 4F00h and 4F01h blocks (VBE 1.2)
constexpr uint16_t kEndOfModeList = 0xFFFF;
constexpr int kMaxListedModes = 256;

// Mode information block fields (4F01h).
constexpr uint16_t kModeAttributes = 0x00;     // bit 0 supported, bit 4 graphics
constexpr uint16_t kWindowAAttributes = 0x02;  // bit 0 exists, 1 readable, 2 writable
constexpr uint16_t kGranularity = 0x04;        // KB
constexpr uint16_t kWindowSize = 0x06;         // KB
constexpr uint16_t kWindowASegment = 0x08;
constexpr uint16_t kBytesPerLine = 0x10;
constexpr uint16_t kWidth = 0x12;
constexpr uint16_t kHeight = 0x14;
constexpr uint16_t kBitsPerPixel = 0x19;
constexpr uint16_t kModeSupportedGraphics = 0x0011;
constexpr uint8_t kWindowUsable = 0x07;

struct ModeEntry {
  uint16_t vesa;  // 0: BIOS mode 13h
  uint16_t width, height;
};
constexpr ModeEntry kModes[] = {
    {0x000, 320, 200},
    {0x100, 640, 400},
    {0x101, 640, 480},
    {0x103, 800, 600},
};
constexpr uint16_t kModeCount = sizeof kModes / sizeof kModes[0];

Registers Call(uint16_t ax, FarPtr buffer = {}) {
  Registers r;
  r.ax = ax;
  r.es = buffer.seg;
  r.di = buffer.ofs;
  TheScreen().bus->intr(kVideoBios, r);
  return r;
}

uint16_t Word(FarPtr at) { return TheScreen().bus->read_mem16(at); }

bool VesaPresent(FarPtr block) {
  if (Call(0x4F00, block).ax != kVbeOk) return false;
  const BusCalls& bus = *TheScreen().bus;
  const char signature[] = "VESA";
  for (uint32_t i = 0; i < 4; ++i) {
    if (bus.read_mem8(block + i) != static_cast<uint8_t>(signature[i])) return false;
  }
  return true;
}

// Whether the controller block's mode list names `mode`.
bool Listed(FarPtr block, uint16_t mode) {
  FarPtr list{Word(block + 0x10), Word(block + 0x0E)};
  for (int i = 0; i < kMaxListedModes; ++i, list += 2) {
    const uint16_t entry = Word(list);
    if (entry == kEndOfModeList) return false;
    if (entry == mode) return true;
  }
  return false;
}

int16_t EnterBiosMode(Screen& s) {
  Call(0x0013);
  if ((Call(0x0F00).al() & 0x7F) != 0x13) return kGrInvalidMode;
  s.width = 320, s.height = 200, s.bytes_per_line = 320;
  s.segment = 0xA000;
  s.banked = false;
  s.bank = 0;
  return kGrOk;
}

int16_t EnterVesaMode(Screen& s, uint16_t mode, FarPtr block) {
  if (!Listed(block, mode)) return kGrInvalidMode;
  Registers r;
  r.ax = 0x4F01;
  r.cx = mode;
  r.es = block.seg;
  r.di = block.ofs;
  s.bus->intr(kVideoBios, r);
  if (r.ax != kVbeOk) return kGrInvalidMode;
  const uint16_t granularity = Word(block + kGranularity);
  const uint16_t window_kb = Word(block + kWindowSize);
  if ((Word(block + kModeAttributes) & kModeSupportedGraphics) != kModeSupportedGraphics ||
      (s.bus->read_mem8(block + kWindowAAttributes) & kWindowUsable) != kWindowUsable ||
      s.bus->read_mem8(block + kBitsPerPixel) != 8 || granularity == 0 || window_kb == 0 ||
      window_kb > 64 || window_kb % granularity != 0) {
    return kGrInvalidMode;
  }
  r = Registers{};
  r.ax = 0x4F02;
  r.bx = mode;
  s.bus->intr(kVideoBios, r);
  if (r.ax != kVbeOk) return kGrInvalidMode;
  s.width = Word(block + kWidth);
  s.height = Word(block + kHeight);
  s.bytes_per_line = Word(block + kBytesPerLine);
  s.segment = Word(block + kWindowASegment);
  s.banked = true;
  s.window_bytes = uint32_t{window_kb} * 1024;
  s.granules_per_window = static_cast<uint16_t>(window_kb / granularity);
  // Where the mode set left the window, so the first access moves it only if needed.
  r = Registers{};
  r.ax = 0x4F05;
  r.bx = 0x0100;  // BH 01h: get the position of window A
  s.bus->intr(kVideoBios, r);
  s.bank = r.ax == kVbeOk && r.dx % s.granules_per_window == 0
               ? static_cast<int32_t>(r.dx / s.granules_per_window)
               : -1;
  return kGrOk;
}

int16_t Init(uint16_t mode, FarPtr work, uint16_t work_size, ModeInfo* info) {
  Screen& s = TheScreen();
  if (mode >= kModeCount) return kGrInvalidMode;
  if (work_size < kInfoBlockBytes) return kGrNoLoadMem;
  s.work = work;
  s.work_size = work_size;
  if (!VesaPresent(work)) return kGrNotDetected;
  const int16_t result =
      kModes[mode].vesa == 0 ? EnterBiosMode(s) : EnterVesaMode(s, kModes[mode].vesa, work);
  if (result != kGrOk) return result;
  s.visited.assign((size_t{s.width} * s.height + 7) / 8, 0);
  info->max_x = static_cast<uint16_t>(s.width - 1);
  info->max_y = static_cast<uint16_t>(s.height - 1);
  info->max_colour = 255;
  return kGrOk;
}

void Close() {
  Screen& s = TheScreen();
  s.visited = {};
  s.bank = -1;
}

void ClearOp(uint8_t colour) { Clear(TheScreen(), colour); }
void PutPixelOp(int16_t x, int16_t y, uint8_t colour) { WritePixel(TheScreen(), x, y, colour); }
uint8_t GetPixelOp(int16_t x, int16_t y) { return ReadPixel(TheScreen(), x, y); }
void LineOp(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  DrawLine(TheScreen(), x1, y1, x2, y2, colour);
}
int16_t FloodFillOp(int16_t x, int16_t y, uint8_t border, uint8_t colour,
                    const FillPattern* pattern) {
  return FloodFill(TheScreen(), x, y, border, colour, *pattern);
}

constexpr DriverOps kOps = {
    kDriverMagic, kDriverVersion, kModeCount, Init,   Close,
    ClearOp,      PutPixelOp,     GetPixelOp, LineOp, FloodFillOp,
};

}  // namespace
}  // namespace platform::bgi::svga256

extern "C" __attribute__((visibility("default"))) const platform::bgi::DriverOps*
UnchainedBgiDriver(const platform::bgi::BusCalls* bus) {
  platform::bgi::svga256::TheScreen() = platform::bgi::svga256::Screen{};
  platform::bgi::svga256::TheScreen().bus = bus;
  return &platform::bgi::svga256::kOps;
}
