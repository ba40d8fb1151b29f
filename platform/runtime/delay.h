// Waiting in virtual time.
#pragma once

#include <cstdint>

namespace platform::runtime {

// Returns when the machine clock has moved on by `ms` milliseconds. The CPU
// halts while a timed event falls due before then (so a window can sleep and
// interrupts arrive at their times); the rest of the wait is plain time.
void Delay(uint16_t ms);

}  // namespace platform::runtime
