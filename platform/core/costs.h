// What each kind of machine work costs in virtual time. Host work is free;
// only what the CPU does on the bus moves the clock, so polling loops end.
#pragma once

#include <cstdint>

namespace platform {

using Nanoseconds = uint64_t;

inline constexpr Nanoseconds kNsPerSecond = 1'000'000'000;
inline constexpr Nanoseconds kNsPerMs = 1'000'000;

// One IN or OUT of a byte or word. Short enough that a 128-entry DAC burst
// fits inside the two-line vertical retrace of the 400-line modes.
inline constexpr Nanoseconds kPortAccessNs = 50;
// One byte moved to or from the VGA's memory window.
inline constexpr Nanoseconds kVideoByteNs = 250;
// A software interrupt or a far call into a handler (entry and return).
inline constexpr Nanoseconds kInterruptCallNs = 2'000;
// One foreground read or write of a variable shared with interrupt handlers.
inline constexpr Nanoseconds kSharedAccessNs = 500;
// STI and CLI themselves.
inline constexpr Nanoseconds kFlagChangeNs = 20;

}  // namespace platform
