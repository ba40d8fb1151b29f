// What a BGI driver file and the graphics library hand each other. A driver is
// a shared object with one C entry point; the library passes it the CPU's bus
// operations of the running machine (so the driver never links the platform a
// second time) and gets back the driver's table of device operations.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/core/registers.h"

namespace platform::bgi {

// Results shared by the library and its drivers (GraphResult values).
inline constexpr int16_t kGrOk = 0;
inline constexpr int16_t kGrNoInitGraph = -1;
inline constexpr int16_t kGrNotDetected = -2;
inline constexpr int16_t kGrFileNotFound = -3;
inline constexpr int16_t kGrInvalidDriver = -4;
inline constexpr int16_t kGrNoLoadMem = -5;
inline constexpr int16_t kGrNoFloodMem = -7;
inline constexpr int16_t kGrInvalidMode = -10;
inline constexpr int16_t kGrError = -11;

// The machine as the driver reaches it: the same operations as platform/core/bus.h.
struct BusCalls {
  uint8_t (*in)(uint16_t port);
  void (*out)(uint16_t port, uint8_t value);
  void (*out_w)(uint16_t port, uint16_t value);
  void (*intr)(uint8_t vector, Registers& regs);
  uint8_t (*read_mem8)(FarPtr at);
  uint16_t (*read_mem16)(FarPtr at);
  void (*write_mem8)(FarPtr at, uint8_t value);
  void (*write_mem16)(FarPtr at, uint16_t value);
  void (*fill_mem8)(FarPtr at, uint32_t count, uint8_t value);
};

// What the driver reports about the mode it has entered.
struct ModeInfo {
  uint16_t max_x = 0;
  uint16_t max_y = 0;
  uint16_t max_colour = 0;
};

// An 8x8 fill pattern: row y & 7, bit 7 - (x & 7); a set bit takes the fill
// colour, a clear one the background (colour 0).
struct FillPattern {
  uint8_t rows[8];
};

// The driver's device operations. Coordinates are signed 16-bit; whatever
// falls outside the screen is not drawn.
struct DriverOps {
  uint32_t magic;
  uint16_t version;
  uint16_t mode_count;
  // Enters `mode`. `work` is `work_size` bytes of conventional memory the
  // driver may use for BIOS information blocks and the flood fill's seeds; it
  // stays the driver's until close. Returns kGrOk or the failure (no mode is
  // entered then).
  int16_t (*init)(uint16_t mode, FarPtr work, uint16_t work_size, ModeInfo* info);
  void (*close)();
  void (*clear)(uint8_t colour);
  void (*put_pixel)(int16_t x, int16_t y, uint8_t colour);
  uint8_t (*get_pixel)(int16_t x, int16_t y);
  void (*line)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  // Paints the 4-connected area around (x, y) that holds no `border` pixel.
  // kGrNoFloodMem when the seeds outgrew the work memory (the fill stops there).
  int16_t (*flood_fill)(int16_t x, int16_t y, uint8_t border, uint8_t colour,
                        const FillPattern* pattern);
};

inline constexpr uint32_t kDriverMagic = 0x49474255;  // "UBGI"
inline constexpr uint16_t kDriverVersion = 1;

// The entry point every driver file exports under kDriverEntryName.
using DriverEntry = const DriverOps* (*)(const BusCalls* bus);
inline constexpr const char* kDriverEntryName = "UnchainedBgiDriver";

}  // namespace platform::bgi
