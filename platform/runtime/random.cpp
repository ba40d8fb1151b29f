#include "platform/runtime/random.h"

#include "platform/core/bus.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

// Full-period constants for a modulus of 2^32 (Knuth and Lewis).
constexpr uint32_t kMultiplier = 1664525;
constexpr uint32_t kIncrement = 1013904223;

}  // namespace

uint32_t& RandSeed() { return Runtime::Current().random_seed(); }

void Randomize() {
  Registers regs;
  regs.set_ah(0x2C);  // CH hours, CL minutes, DH seconds, DL hundredths
  Intr(0x21, regs);
  RandSeed() = (static_cast<uint32_t>(regs.cx) << 16) | regs.dx;
}

uint16_t Random(uint16_t n) {
  uint32_t& seed = RandSeed();
  seed = seed * kMultiplier + kIncrement;
  // The high bits of an LCG are the well-mixed ones; scale them into 0..n-1.
  return static_cast<uint16_t>(((seed >> 16) * static_cast<uint32_t>(n)) >> 16);
}

}  // namespace platform::runtime
