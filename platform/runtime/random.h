// Pseudo-random numbers: a 32-bit linear congruential generator whose seed is
// the run time's random_seed(). The same seed gives the same sequence.
#pragma once

#include <cstdint>

namespace platform::runtime {

// Seeds the generator from the time of day (DOS function 2Ch).
void Randomize();
// A whole number from 0 to n - 1; 0 when n is 0.
uint16_t Random(uint16_t n);
// The seed, which a program may also set itself.
uint32_t& RandSeed();

}  // namespace platform::runtime
