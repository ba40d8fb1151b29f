// The video BIOS (int 10h) of the emulated PC: mode sets that program every
// adapter register through the ports, the BIOS data area, text output, the
// ROM fonts, the state and font queries, the adapter profile's SuperVGA mode
// calls and, on VESA boards, the VESA BIOS Extension 1.2 calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/bios/video_modes.h"
#include "platform/core/machine.h"
#include "platform/vga/profile.h"

namespace platform::vga {
class Vga;
}

namespace platform::bios {

// The video ROM at C000h: signature, the static functionality table, the
// VESA strings and mode list and the fonts. Each font lies whole inside the
// segment, so pointer + height x code never wraps the offset.
inline constexpr uint16_t kVideoRomSegment = 0xC000;
inline constexpr uint16_t kRomFunctionalityTable = 0x0100;  // 16 bytes (1Bh)
inline constexpr uint16_t kRomVesaOem = 0x0200;             // OEM string
inline constexpr uint16_t kRomVesaModes = 0x0240;           // mode list, FFFFh at the end
inline constexpr uint16_t kRomAltFont = 0x0300;             // empty 9-dot substitution table
inline constexpr uint16_t kRomFont8x8 = 0x1000;             // 2048 bytes
inline constexpr uint16_t kRomFont8x14 = 0x1800;            // 3584 bytes
inline constexpr uint16_t kRomFont8x16 = 0x2800;            // 4096 bytes
inline constexpr uint32_t kVideoRomBytes = 0x8000;

class VideoBios {
 public:
  // What the BIOS does to video memory that is not a CPU access: the bulk
  // clear of a mode set and the font load into plane 2.
  struct VideoMemory {
    std::function<void()> clear;
    std::function<void(int plane, uint32_t offset, std::span<const uint8_t> bytes)> load_plane;
  };

  // Installs int 10h, puts the fonts in ROM and sets mode 03h.
  VideoBios(Machine& machine, vga::Vga& vga);
  // The same on whatever adapter answers the ports (tests use a recording one).
  VideoBios(Machine& machine, const vga::AdapterProfile& profile, VideoMemory memory);
  VideoBios(const VideoBios&) = delete;
  VideoBios& operator=(const VideoBios&) = delete;

  // Every int 10h call that may set a mode (AH 00h, 4F02h, 6F05h), in order
  // (the first 65536 of them).
  struct ModeCall {
    uint16_t ax, bx;
    bool accepted;  // a mode was set
  };
  const std::vector<ModeCall>& mode_calls() const { return mode_calls_; }
  const vga::AdapterProfile& profile() const { return profile_; }
  // The mode last set (also after a SuperVGA call).
  const ModeParams& mode() const { return mode_; }

  void Dispatch(Registers& r);

 private:
  void BuildRom();
  // Programs every register, loads DAC and font, clears memory unless `keep`.
  void ApplyMode(const ModeParams& p, bool keep);
  void ProgramRegisters(const RegisterSet& regs, bool mono, uint8_t extended);
  void LoadDac(DacDefault which);
  void UpdateBiosData(const ModeParams& p, bool keep);

  // Mode-setting calls.
  void SetMode(Registers& r);
  std::optional<ModeParams> OfferedPlainMode(uint8_t mode) const;
  std::optional<ModeParams> VesaMode(uint16_t vesa_mode) const;
  std::vector<uint16_t> VesaModeList() const;
  void RecordCall(const Registers& r, bool accepted);

  void GetMode(Registers& r);
  void Palette(Registers& r);      // 10h
  void Font(Registers& r);         // 11h
  void Alternate(Registers& r);    // 12h
  void Combination(Registers& r);  // 1Ah
  void StateInfo(Registers& r);    // 1Bh
  void Vesa(Registers& r);         // 4Fh (vesa.cpp)
  void VesaInfo(Registers& r);
  void VesaModeInfo(Registers& r);
  void VesaSetMode(Registers& r);
  void VesaWindow(Registers& r);

  // Text (teletype.cpp).
  void SetCursorShape(Registers& r);
  void SetCursorPos(Registers& r);
  void GetCursorPos(Registers& r);
  void SelectPage(Registers& r);
  void Scroll(Registers& r, bool up);
  void ReadCharAttr(Registers& r);
  void WriteChars(Registers& r, bool with_attr);
  void Teletype(Registers& r);
  void WriteCrtc(uint8_t index, uint8_t value);
  void UpdateHardwareCursor();
  FarPtr CellAddress(uint8_t page, uint8_t row, uint8_t col) const;
  void ScrollWindow(uint8_t page, int lines, uint8_t attr, uint8_t top, uint8_t left,
                    uint8_t bottom, uint8_t right, bool up);

  Machine& machine_;
  vga::AdapterProfile profile_;
  VideoMemory memory_;
  ModeParams mode_;
  std::vector<ModeCall> mode_calls_;
  uint16_t vesa_mode_ = 0;  // the VESA number of the current mode, 0 if none
  FarPtr window_function_;  // far entry of 4F05h for VESA programs
};

}  // namespace platform::bios
