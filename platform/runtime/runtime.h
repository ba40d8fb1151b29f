// The run time of a program on the emulated PC: what a DOS compiler's library
// gives a program (heap, exit chain, console, keys, delay, random numbers,
// file stream). It reaches the PC only through interrupts and memory, as a
// DOS program does. One run time per machine; it becomes the current one.
//
// Memory it uses:
//   0800:0000-00FF  zero-terminated file names handed to DOS
//   0900:0000-6FFF  the stack, growing down from 0900:7000 (buffers a program
//                   keeps as locals, see stack.h)
//   1000:0000       heap origin
//   up to A000:0000 heap end (all conventional memory left), or less when the
//                   heap size is set (UNCHAINED_HEAP_KB, in KB)
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/far_ptr.h"
#include "platform/core/machine.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/heap.h"

namespace platform::runtime {

inline constexpr uint16_t kNameBufferSegment = 0x0800;
inline constexpr uint16_t kStackSegment = 0x0900;
inline constexpr uint16_t kStackSize = 0x7000;
inline constexpr uint16_t kHeapOriginSegment = 0x1000;
inline constexpr uint16_t kHeapEndLimitSegment = 0xA000;

struct RuntimeSettings {
  uint32_t heap_kb = 0;           // 0: all conventional memory above the origin
  uint32_t random_seed_time = 0;  // the generator's seed until Randomize
  bool mirror_stdout = true;      // console text also goes to the host's stdout
};

// heap_kb from UNCHAINED_HEAP_KB (a decimal number of KB); defaults otherwise.
RuntimeSettings RuntimeSettingsFromEnvironment();

class Runtime {
 public:
  Runtime(Machine& machine, const RuntimeSettings& settings);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  Machine& machine() { return machine_; }
  const RuntimeSettings& settings() const { return settings_; }
  Heap& heap() { return heap_; }
  ExitProcedure& exit_proc() { return exit_proc_; }
  int& exit_code() { return exit_code_; }
  uint32_t& random_seed() { return random_seed_; }
  // The scan code of an extended key whose 0 ReadKey has already returned.
  int& pending_scan_code() { return pending_scan_code_; }
  // Offset in the stack segment of the lowest byte in use (kStackSize when empty).
  uint16_t& stack_pointer() { return stack_pointer_; }

 private:
  Machine& machine_;
  RuntimeSettings settings_;
  Heap heap_;
  ExitProcedure exit_proc_ = nullptr;
  int exit_code_ = 0;
  uint32_t random_seed_;
  int pending_scan_code_ = -1;
  uint16_t stack_pointer_ = kStackSize;
};

// Copies a name into the run time's name buffer with a terminating zero (at
// most 255 characters, cut at an embedded zero) and returns its address.
FarPtr PutAsciiz(std::string_view name);

}  // namespace platform::runtime
