#include "platform/bios/video_bios.h"

#include <algorithm>
#include <array>

#include "platform/bios/bios_data.h"
#include "platform/bios/font.h"
#include "platform/core/bus.h"
#include "platform/vga/register_map.h"

namespace platform::bios {
namespace {

constexpr uint8_t kAttrDisplayOn = 0x20;  // palette address source: the screen shows
constexpr uint8_t kCrtcProtect = 0x80;    // CRTC 11h bit 7 locks 00h-07h

// VGA parameters the static functionality table reports.
constexpr std::array<uint8_t, 16> kFunctionality = {
    0xFF, 0x60, 0x0F,        // modes 00h-07h, 0Dh, 0Eh, 10h-13h
    0x00, 0x00, 0x00, 0x00,  //
    0x04,                    // text modes have 400 scan lines
    0x01, 0x01,              // one character block, one active
    0x71,                    // all modes on all displays, cursor emulation, palette, DAC
    0x04,                    // blink/intensity toggle (1003h); bit 3 added with 1Ah
    0x00, 0x00, 0x00, 0x00};

// Text memory is blank spaces in light grey; plane 2 holds the font, 32 bytes
// a character whatever its height.
const std::vector<uint8_t>& Filled(uint8_t value) {
  static const std::vector<uint8_t> spaces(0x10000, 0x20);
  static const std::vector<uint8_t> attrs(0x10000, 0x07);
  return value == 0x20 ? spaces : attrs;
}

const std::vector<uint8_t>& TextFontPlane() {
  static const std::vector<uint8_t> plane = [] {
    std::vector<uint8_t> p(256 * 32, 0);
    const Fonts& f = RomFonts();
    for (int c = 0; c < 256; ++c) std::copy_n(&f.font8x16[c * 16], 16, &p[c * 32]);
    return p;
  }();
  return plane;
}

}  // namespace

VideoBios::VideoBios(Machine& machine, const vga::AdapterProfile& profile, VideoMemory memory)
    : machine_(machine),
      profile_(profile),
      memory_(std::move(memory)),
      mode_(*FindStandardMode(0x03)) {
  BuildRom();
  machine_.SetVector(
      0x10, machine_.RegisterHandler("int 10h video BIOS", [this](Registers& r) { Dispatch(r); }));
  // The graphics-mode character tables: all 256 glyphs (43h), the upper 128 (1Fh).
  machine_.SetVector(0x43, FarPtr{kVideoRomSegment, kRomFont8x8});
  machine_.SetVector(0x1F, FarPtr{kVideoRomSegment, kRomFont8x8 + 128 * 8});
  if (profile_.super_mode == vga::SuperMode::kVesa) {
    window_function_ = machine_.RegisterHandler("VESA window function", [this](Registers& r) {
      r.set_al(0x05);
      VesaWindow(r);
    });
  }
  // Equipment word bits 4-5: 80-column colour at start-up.
  SetBda16(machine_, kBdaEquipment,
           static_cast<uint16_t>((Bda16(machine_, kBdaEquipment) & ~0x30) | 0x20));
  SetBda8(machine_, kBdaEgaSwitches, 0x09);
  SetBda8(machine_, kBdaVgaFlags, kVgaFlags400Lines);
  SetBda8(machine_, kBdaDccIndex, 0x0B);
  ApplyMode(*FindStandardMode(0x03), false);
}

void VideoBios::BuildRom() {
  std::vector<uint8_t> rom(kVideoRomBytes, 0x00);
  rom[0] = 0x55, rom[1] = 0xAA, rom[2] = kVideoRomBytes / 512;  // option ROM header
  std::copy(kFunctionality.begin(), kFunctionality.end(), rom.begin() + kRomFunctionalityTable);
  if (profile_.has_display_combination) rom[kRomFunctionalityTable + 0x0B] |= 0x08;
  const std::string_view oem = "unchained SuperVGA";
  std::copy(oem.begin(), oem.end(), rom.begin() + kRomVesaOem);  // NUL follows
  size_t at = kRomVesaModes;
  for (uint16_t m : VesaModeList()) {
    rom[at++] = static_cast<uint8_t>(m), rom[at++] = static_cast<uint8_t>(m >> 8);
  }
  rom[at++] = 0xFF, rom[at++] = 0xFF;
  rom[kRomAltFont] = 0x00;  // no 9-dot substitutes
  const Fonts& f = RomFonts();
  std::copy(f.font8x8.begin(), f.font8x8.end(), rom.begin() + kRomFont8x8);
  std::copy(f.font8x14.begin(), f.font8x14.end(), rom.begin() + kRomFont8x14);
  std::copy(f.font8x16.begin(), f.font8x16.end(), rom.begin() + kRomFont8x16);
  machine_.memory().LoadRom(FarPtr{kVideoRomSegment, 0}.linear(), rom);
}

void VideoBios::Dispatch(Registers& r) {
  switch (r.ah()) {
    case 0x00:
      SetMode(r);
      break;
    case 0x01:
      SetCursorShape(r);
      break;
    case 0x02:
      SetCursorPos(r);
      break;
    case 0x03:
      GetCursorPos(r);
      break;
    case 0x05:
      SelectPage(r);
      break;
    case 0x06:
      Scroll(r, true);
      break;
    case 0x07:
      Scroll(r, false);
      break;
    case 0x08:
      ReadCharAttr(r);
      break;
    case 0x09:
      WriteChars(r, true);
      break;
    case 0x0A:
      WriteChars(r, false);
      break;
    case 0x0E:
      Teletype(r);
      break;
    case 0x0F:
      GetMode(r);
      break;
    case 0x10:
      Palette(r);
      break;
    case 0x11:
      Font(r);
      break;
    case 0x12:
      Alternate(r);
      break;
    case 0x1A:
      Combination(r);
      break;
    case 0x1B:
      StateInfo(r);
      break;
    case 0x4F:
      Vesa(r);
      break;
    case 0x6F:
      // The vendor set-mode call: AL = 05h, BL = the vendor's mode number.
      if (profile_.super_mode == vga::SuperMode::kVendor6F05 && r.ax == 0x6F05 && r.bx == 0x0066) {
        ApplyMode(SuperVgaMode(SuperSize::k640x400, 0x66), false);
        RecordCall(r, true);
      } else if (r.al() == 0x05) {
        RecordCall(r, false);
      }
      break;
    default:
      break;  // not provided: registers come back as they went in
  }
}

void VideoBios::RecordCall(const Registers& r, bool accepted) {
  constexpr size_t kMaxRecorded = 1 << 16;  // a long-running program's calls stay bounded
  if (mode_calls_.size() < kMaxRecorded) mode_calls_.push_back({r.ax, r.bx, accepted});
}

std::optional<ModeParams> VideoBios::OfferedPlainMode(uint8_t mode) const {
  if (profile_.super_mode == vga::SuperMode::kBiosMode5E && mode == 0x5E) {
    return SuperVgaMode(SuperSize::k640x400, 0x5E);
  }
  if (profile_.super_mode == vga::SuperMode::kLateMode79 && mode == 0x79) {
    return SuperVgaMode(SuperSize::k640x480, 0x79);
  }
  if (const ModeParams* p = FindStandardMode(mode)) return *p;
  return std::nullopt;
}

void VideoBios::SetMode(Registers& r) {
  // AX=0070h is a vendor's set-mode call when BX names its 640x400 mode.
  if (profile_.super_mode == vga::SuperMode::kVendor0070 && r.ax == 0x0070 && r.bx == 0x0014) {
    ApplyMode(SuperVgaMode(SuperSize::k640x400, 0x14), false);
    RecordCall(r, true);
    return;
  }
  const bool keep = (r.al() & 0x80) != 0;  // bit 7: leave video memory as it is
  const std::optional<ModeParams> p = OfferedPlainMode(r.al() & 0x7F);
  RecordCall(r, p.has_value());
  if (!p) return;  // a mode this board lacks: nothing changes
  ApplyMode(*p, keep);
}

void VideoBios::ApplyMode(const ModeParams& p, bool keep) {
  mode_ = p;
  vesa_mode_ = 0;
  ProgramRegisters(p.regs, p.mono, p.extended);
  LoadDac(p.dac);
  if (!keep) {
    memory_.clear();
    if (p.text) {
      memory_.load_plane(0, 0, Filled(0x20));
      memory_.load_plane(1, 0, Filled(0x07));
    }
  }
  if (p.text) memory_.load_plane(2, 0, TextFontPlane());
  UpdateBiosData(p, keep);
  In(p.mono ? vga::kPortMonoStatus1 : vga::kPortColorStatus1);
  Out(vga::kPortAttribute, kAttrDisplayOn);
}

void VideoBios::ProgramRegisters(const RegisterSet& regs, bool mono, uint8_t extended) {
  In(vga::kPortMonoStatus1),
      In(vga::kPortColorStatus1);  // whichever is live resets the attribute flip-flop
  Out(vga::kPortAttribute, 0x00);  // palette address source off: blank while loading
  Out(vga::kPortSeqIndex, 0x00);
  Out(vga::kPortSeqIndex + 1, 0x01);  // synchronous reset while the clock changes
  for (uint8_t i = 1; i < vga::kSequencerRegs; ++i) {
    Out(vga::kPortSeqIndex, i);
    Out(vga::kPortSeqIndex + 1, regs.seq[i]);
  }
  if (profile_.super_vga()) {
    Out(vga::kPortSeqIndex, vga::kSeqExtendedMode);
    Out(vga::kPortSeqIndex + 1, extended);
    Out(vga::kPortSeqIndex, vga::kSeqBank);
    Out(vga::kPortSeqIndex + 1, 0x00);
  }
  Out(vga::kPortMiscWrite, regs.misc);
  Out(vga::kPortSeqIndex, 0x00);
  Out(vga::kPortSeqIndex + 1, regs.seq[0]);

  const uint16_t crtc = mono ? vga::kPortMonoCrtcIndex : vga::kPortColorCrtcIndex;
  Out(crtc, 0x11);
  Out(crtc + 1, regs.crtc[0x11] & ~kCrtcProtect);  // unlock 00h-07h first
  for (uint8_t i = 0; i < vga::kCrtcRegs; ++i) {
    Out(crtc, i);
    Out(crtc + 1, regs.crtc[i]);
  }
  for (uint8_t i = 0; i < vga::kGraphicsRegs; ++i) {
    Out(vga::kPortGcIndex, i);
    Out(vga::kPortGcIndex + 1, regs.gc[i]);
  }
  In(crtc + 6);
  for (uint8_t i = 0; i < vga::kAttributeRegs; ++i) {
    Out(vga::kPortAttribute, i);
    Out(vga::kPortAttribute, regs.attr[i]);
  }
}

void VideoBios::LoadDac(DacDefault which) {
  const std::array<uint8_t, 256 * 3> dac = DefaultDac(which);
  Out(vga::kPortDacMask, 0xFF);
  Out(vga::kPortDacWriteIndex, 0x00);
  for (int i = 0; i < DefaultDacEntries(which) * 3; ++i) Out(vga::kPortDacData, dac[i]);
}

void VideoBios::UpdateBiosData(const ModeParams& p, bool keep) {
  Machine& m = machine_;
  SetBda8(m, kBdaVideoMode, p.number);
  SetBda16(m, kBdaColumns, p.columns);
  SetBda16(m, kBdaRegenSize, p.regen_size);
  SetBda16(m, kBdaPageStart, 0);
  for (int page = 0; page < 8; ++page) SetBda16(m, kBdaCursorPos + 2 * page, 0);
  SetBda8(m, kBdaCursorEnd, 0x07);  // the CGA-style shape 0607h (an underline)
  SetBda8(m, kBdaCursorStart, 0x06);
  SetBda8(m, kBdaActivePage, 0);
  SetBda16(m, kBdaCrtcPort, p.mono ? vga::kPortMonoCrtcIndex : vga::kPortColorCrtcIndex);
  SetBda8(m, kBdaModeControl, p.mode_control);
  SetBda8(m, kBdaPalette, p.palette);
  SetBda8(m, kBdaRowsMinus1, p.rows_minus_1);
  SetBda16(m, kBdaCharHeight, p.char_height);
  SetBda8(m, kBdaEgaMisc, static_cast<uint8_t>(kEgaMisc256K | (keep ? kEgaMiscMemoryKept : 0)));
}

void VideoBios::GetMode(Registers& r) {
  r.set_al(static_cast<uint8_t>(Bda8(machine_, kBdaVideoMode) |
                                (Bda8(machine_, kBdaEgaMisc) & kEgaMiscMemoryKept)));
  r.set_ah(static_cast<uint8_t>(Bda16(machine_, kBdaColumns)));
  r.set_bh(Bda8(machine_, kBdaActivePage));
}

void VideoBios::Palette(Registers& r) {
  const uint16_t status = static_cast<uint16_t>(Bda16(machine_, kBdaCrtcPort) + 6);
  const auto write_attr = [status](uint8_t index, uint8_t value) {
    In(status);
    Out(vga::kPortAttribute, index | kAttrDisplayOn);
    Out(vga::kPortAttribute, value);
  };
  const auto read_attr = [status](uint8_t index) {
    In(status);
    Out(vga::kPortAttribute, index | kAttrDisplayOn);
    const uint8_t v = In(vga::kPortAttributeRead);
    In(status);
    return v;
  };
  const FarPtr table{r.es, r.dx};
  switch (r.al()) {
    case 0x00:
      if (r.bl() < 0x10) write_attr(r.bl(), r.bh());
      break;
    case 0x01:
      write_attr(0x11, r.bh());
      break;
    case 0x02:
      for (uint8_t i = 0; i < 16; ++i) write_attr(i, ReadMem8(table + i));
      write_attr(0x11, ReadMem8(table + 16));
      break;
    case 0x03: {  // BL = 0: background intensity, 1: blinking
      const uint8_t mode = read_attr(0x10);
      write_attr(0x10, static_cast<uint8_t>(r.bl() ? (mode | 0x08) : (mode & ~0x08)));
      break;
    }
    case 0x07:
      if (r.bl() < 0x10) r.set_bh(read_attr(r.bl()));
      break;
    case 0x08:
      r.set_bh(read_attr(0x11));
      break;
    case 0x09:
      for (uint8_t i = 0; i < 16; ++i) WriteMem8(table + i, read_attr(i));
      WriteMem8(table + 16, read_attr(0x11));
      break;
    case 0x10:
      Out(vga::kPortDacWriteIndex, r.bl());
      Out(vga::kPortDacData, r.dh()), Out(vga::kPortDacData, r.ch()),
          Out(vga::kPortDacData, r.cl());
      break;
    case 0x12:
      Out(vga::kPortDacWriteIndex, r.bl());
      for (uint32_t i = 0; i < 3u * r.cx; ++i) Out(vga::kPortDacData, ReadMem8(table + i));
      break;
    case 0x15:
      Out(vga::kPortDacReadIndex, r.bl());
      r.set_dh(In(vga::kPortDacData)), r.set_ch(In(vga::kPortDacData)),
          r.set_cl(In(vga::kPortDacData));
      break;
    case 0x17:
      Out(vga::kPortDacReadIndex, r.bl());
      for (uint32_t i = 0; i < 3u * r.cx; ++i) WriteMem8(table + i, In(vga::kPortDacData));
      break;
    case 0x18:
      Out(vga::kPortDacMask, r.bl());
      break;
    case 0x19:
      r.set_bl(In(vga::kPortDacMask));
      break;
    default:
      break;
  }
}

void VideoBios::Font(Registers& r) {
  if (r.al() != 0x30) return;  // loading fonts into the adapter: not provided
  FarPtr at;
  switch (r.bh()) {
    case 0x00:
      at = machine_.GetVector(0x1F);
      break;
    case 0x01:
      at = machine_.GetVector(0x43);
      break;
    case 0x02:
      at = {kVideoRomSegment, kRomFont8x14};
      break;
    case 0x03:
      at = {kVideoRomSegment, kRomFont8x8};
      break;
    case 0x04:
      at = {kVideoRomSegment, kRomFont8x8 + 128 * 8};
      break;
    case 0x05:
    case 0x07:
      at = {kVideoRomSegment, kRomAltFont};
      break;
    case 0x06:
      at = {kVideoRomSegment, kRomFont8x16};
      break;
    default:
      return;
  }
  r.es = at.seg;
  r.bp = at.ofs;
  r.cx = Bda16(machine_, kBdaCharHeight);  // of the font on screen, not the one asked for
  r.set_dl(Bda8(machine_, kBdaRowsMinus1));
}

void VideoBios::Alternate(Registers& r) {
  if (r.bl() != 0x10) return;  // only the configuration query
  r.set_bh(mode_.mono ? 1 : 0);
  r.set_bl(0x03);  // 256 KB (the largest the EGA field can say)
  r.set_ch(0x00);
  r.set_cl(Bda8(machine_, kBdaEgaSwitches) & 0x0F);
}

void VideoBios::Combination(Registers& r) {
  if (!profile_.has_display_combination || r.al() != 0x00) return;
  r.set_al(0x1A);
  r.set_bl(profile_.display_code);
  r.set_bh(0x00);  // no second display
}

void VideoBios::StateInfo(Registers& r) {
  if (!profile_.has_state_info || r.bx != 0) return;
  Machine& m = machine_;
  std::array<uint8_t, 64> b{};
  const auto put16 = [&b](int at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0x00, kRomFunctionalityTable);
  put16(0x02, kVideoRomSegment);
  b[0x04] = Bda8(m, kBdaVideoMode);
  put16(0x05, Bda16(m, kBdaColumns));
  put16(0x07, Bda16(m, kBdaRegenSize));
  put16(0x09, Bda16(m, kBdaPageStart));
  for (int i = 0; i < 16; ++i) b[0x0B + i] = Bda8(m, static_cast<uint16_t>(kBdaCursorPos + i));
  b[0x1B] = Bda8(m, kBdaCursorEnd);
  b[0x1C] = Bda8(m, kBdaCursorStart);
  b[0x1D] = Bda8(m, kBdaActivePage);
  put16(0x1E, Bda16(m, kBdaCrtcPort));
  b[0x20] = Bda8(m, kBdaModeControl);
  b[0x21] = Bda8(m, kBdaPalette);
  b[0x22] = static_cast<uint8_t>(Bda8(m, kBdaRowsMinus1) + 1);
  put16(0x23, Bda16(m, kBdaCharHeight));
  b[0x25] = profile_.display_code;
  b[0x26] = 0x00;
  put16(0x27, mode_.colours);
  b[0x29] = mode_.pages;
  b[0x2A] = mode_.scan_lines;
  b[0x2D] = static_cast<uint8_t>(0x11 | (mode_.text ? 0x20 : 0));  // all modes, cursor
                                                                   // emulation, blinking
  b[0x31] = 0x03;                                                  // 256 KB or more
  const FarPtr to{r.es, r.di};
  for (int i = 0; i < 64; ++i) WriteMem8(to + i, b[i]);
  r.set_al(0x1B);
}

}  // namespace platform::bios
