// Register values of modes 03h and 13h as the IBM VGA documentation lists them.
#pragma once

#include <array>
#include <cstdint>

#include "tests/platform/standard_modes.h"

namespace platform::bios::testing {

using platform::testing::StandardMode;
inline constexpr StandardMode kStandard[] = {platform::testing::kStandardMode03,
                                             platform::testing::kStandardMode13};

}  // namespace platform::bios::testing
