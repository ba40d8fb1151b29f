#include "platform/vga/profile.h"

namespace platform::vga {

const std::vector<AdapterProfile>& AdapterProfiles() {
  static const std::vector<AdapterProfile> profiles = {
      {"svga", 512, SuperMode::kVesa, true, 0x08, true},
      {"svga256", 256, SuperMode::kVesa, true, 0x08, true},
      {"svga-bios", 512, SuperMode::kBiosMode5E, true, 0x08, true},
      {"svga-0070", 512, SuperMode::kVendor0070, true, 0x08, true},
      {"svga-6f05", 512, SuperMode::kVendor6F05, true, 0x08, true},
      {"svga-late", 512, SuperMode::kLateMode79, true, 0x08, true},
      {"vga", 256, SuperMode::kNone, true, 0x08, true},
      {"vga-code9", 256, SuperMode::kNone, true, 0x09, true},
      {"ega", 256, SuperMode::kNone, false, 0x00, false},
  };
  return profiles;
}

std::optional<AdapterProfile> FindAdapterProfile(std::string_view name) {
  for (const AdapterProfile& p : AdapterProfiles()) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

}  // namespace platform::vga
