// Adapter profiles: which board the emulated PC has (UNCHAINED_ADAPTER).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::vga {

// How the board's BIOS offers its 640-pixel 256-colour modes. In brackets the
// mode number the BIOS then reports at 0040:0049 and through 0Fh and 1Bh.
enum class SuperMode : uint8_t {
  kNone,        // a plain VGA: no 640-pixel 256-colour mode at all
  kVesa,        // VESA 4F02h: 100h 640x400 [5Ch], 101h 640x480 [5Dh], 103h 800x600
                // [5Fh]; only the modes that fit in the board's memory
  kBiosMode5E,  // plain BIOS mode 5Eh (640x400) [5Eh], no VESA
  kVendor0070,  // AX=0070h BX=0014h (640x400) [14h]
  kVendor6F05,  // AX=6F05h BX=0066h (640x400) [66h]
  kLateMode79,  // only BIOS mode 79h, 640x480 [79h]
};

struct AdapterProfile {
  std::string name;
  uint32_t memory_kb = 256;  // 256 or 512
  SuperMode super_mode = SuperMode::kNone;
  bool has_display_combination = true;  // int 10h 1A00h answers AL=1Ah
  uint8_t display_code = 0x08;          // BL of 1A00h: 08h VGA with analog colour
  bool has_state_info = true;           // int 10h 1Bh

  bool super_vga() const { return super_mode != SuperMode::kNone; }
  uint32_t plane_size() const { return memory_kb * 1024 / 4; }
};

// The profiles the machine knows, in the order they are listed to users.
const std::vector<AdapterProfile>& AdapterProfiles();
std::optional<AdapterProfile> FindAdapterProfile(std::string_view name);
inline constexpr std::string_view kDefaultAdapter = "svga";

}  // namespace platform::vga
