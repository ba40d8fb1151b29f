// VESA BIOS Extension 1.2 on VESA profiles: controller and mode information,
// set and get mode, and the window A position through the bank register.
#include <array>

#include "platform/bios/bios_data.h"
#include "platform/bios/video_bios.h"
#include "platform/core/bus.h"
#include "platform/vga/register_map.h"

namespace platform::bios {
namespace {

constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeVersion = 0x0102;
constexpr uint16_t kPreserveMemory = 0x8000;  // BX bit 15 of 4F02h

struct VesaEntry {
  uint16_t number;
  SuperSize size;
  uint8_t internal;  // the mode number the board's BIOS keeps at 0040:0049
};
constexpr std::array<VesaEntry, 3> kVesaModes = {{
    {0x100, SuperSize::k640x400, 0x5C},
    {0x101, SuperSize::k640x480, 0x5D},
    {0x103, SuperSize::k800x600, 0x5F},
}};

void Put16(std::array<uint8_t, 256>& b, int at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Store(FarPtr to, const std::array<uint8_t, 256>& b) {
  for (size_t i = 0; i < b.size(); ++i) WriteMem8(to + static_cast<uint32_t>(i), b[i]);
}

}  // namespace

std::vector<uint16_t> VideoBios::VesaModeList() const {
  std::vector<uint16_t> list;
  if (profile_.super_mode != vga::SuperMode::kVesa) return list;
  for (const VesaEntry& e : kVesaModes) {
    if (SuperVgaBytes(e.size) <= profile_.memory_kb * 1024) list.push_back(e.number);
  }
  return list;
}

std::optional<ModeParams> VideoBios::VesaMode(uint16_t vesa_mode) const {
  for (const VesaEntry& e : kVesaModes) {
    if (e.number == vesa_mode && SuperVgaBytes(e.size) <= profile_.memory_kb * 1024) {
      return SuperVgaMode(e.size, e.internal);
    }
  }
  return std::nullopt;
}

void VideoBios::Vesa(Registers& r) {
  if (profile_.super_mode != vga::SuperMode::kVesa) return;  // no VESA BIOS: AX unchanged
  switch (r.al()) {
    case 0x00:
      VesaInfo(r);
      break;
    case 0x01:
      VesaModeInfo(r);
      break;
    case 0x02:
      VesaSetMode(r);
      break;
    case 0x03:
      r.bx = vesa_mode_ != 0 ? vesa_mode_ : Bda8(machine_, kBdaVideoMode);
      r.ax = kVbeOk;
      break;
    case 0x05:
      VesaWindow(r);
      break;
    default:
      break;  // save/restore, scan line length, display start: not provided
  }
}

void VideoBios::VesaInfo(Registers& r) {
  std::array<uint8_t, 256> b{};
  b[0] = 'V', b[1] = 'E', b[2] = 'S', b[3] = 'A';
  Put16(b, 0x04, kVbeVersion);
  Put16(b, 0x06, kRomVesaOem), Put16(b, 0x08, kVideoRomSegment);
  // 0Ah: capabilities 0 (a fixed 6-bit DAC).
  Put16(b, 0x0E, kRomVesaModes), Put16(b, 0x10, kVideoRomSegment);
  Put16(b, 0x12, static_cast<uint16_t>(profile_.memory_kb / 64));
  Store(FarPtr{r.es, r.di}, b);
  r.ax = kVbeOk;
}

void VideoBios::VesaModeInfo(Registers& r) {
  const std::optional<ModeParams> p = VesaMode(r.cx & 0x3FFF);
  if (!p) {
    r.ax = kVbeFailed;
    return;
  }
  std::array<uint8_t, 256> b{};
  Put16(b, 0x00, 0x001B);  // supported, extended information, colour, graphics
  b[0x02] = 0x07;          // window A exists, readable, writable
  b[0x03] = 0x00;          // no window B
  Put16(b, 0x04, 64);      // granularity, KB
  Put16(b, 0x06, 64);      // size, KB
  Put16(b, 0x08, 0xA000);
  Put16(b, 0x0A, 0x0000);
  Put16(b, 0x0C, window_function_.ofs), Put16(b, 0x0E, window_function_.seg);
  Put16(b, 0x10, p->bytes_per_line);
  Put16(b, 0x12, p->width);
  Put16(b, 0x14, p->height);
  b[0x16] = 8;  // character cell
  b[0x17] = 16;
  b[0x18] = 1;     // memory planes
  b[0x19] = 8;     // bits per pixel
  b[0x1A] = 1;     // banks of scan lines (none)
  b[0x1B] = 0x04;  // packed pixel
  b[0x1C] = 0;     // bank size, KB
  const uint32_t page = static_cast<uint32_t>(p->bytes_per_line) * p->height;
  b[0x1D] = static_cast<uint8_t>(profile_.memory_kb * 1024 / page - 1);  // pages - 1
  b[0x1E] = 1;
  Store(FarPtr{r.es, r.di}, b);
  r.ax = kVbeOk;
}

void VideoBios::VesaSetMode(Registers& r) {
  const bool keep = (r.bx & kPreserveMemory) != 0;
  const uint16_t number = r.bx & 0x3FFF;
  std::optional<ModeParams> p;
  if (number < 0x100) {
    p = OfferedPlainMode(static_cast<uint8_t>(number));  // VBE sets the BIOS's own modes too
  } else {
    p = VesaMode(number);
  }
  RecordCall(r, p.has_value());
  if (!p) {
    r.ax = kVbeFailed;
    return;
  }
  ApplyMode(*p, keep);
  if (number >= 0x100) vesa_mode_ = number;
  r.ax = kVbeOk;
}

void VideoBios::VesaWindow(Registers& r) {
  if (r.bl() != 0) {  // window B does not exist
    r.ax = kVbeFailed;
    return;
  }
  if (r.bh() == 0x00) {
    if (r.dx >= profile_.memory_kb / 64) {
      r.ax = kVbeFailed;
      return;
    }
    Out(vga::kPortSeqIndex, vga::kSeqBank);
    Out(vga::kPortSeqIndex + 1, static_cast<uint8_t>(r.dx));
  } else if (r.bh() == 0x01) {
    Out(vga::kPortSeqIndex, vga::kSeqBank);
    r.dx = In(vga::kPortSeqIndex + 1) & 0x0F;
  } else {
    r.ax = kVbeFailed;
    return;
  }
  r.ax = kVbeOk;
}

}  // namespace platform::bios
