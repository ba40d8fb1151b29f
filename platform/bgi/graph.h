// A small BGI graphics library: user drivers registered by name and loaded
// from their driver files ("NAME.BGI") at InitGraph, and the drawing calls a
// program makes through the loaded driver. Failures are kept for GraphResult,
// which hands back the last one and resets it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bgi/driver_interface.h"

namespace platform::bgi {

// Driver number that asks InitGraph to run the detection routines.
inline constexpr int16_t kDetect = 0;
// Numbers InstallUserDriver gives, in registration order.
inline constexpr int16_t kFirstUserDriver = 11;
inline constexpr int kMaxUserDrivers = 10;
// Bytes of conventional memory the driver gets at InitGraph (SetGraphBufSize).
inline constexpr uint16_t kDefaultGraphBufSize = 4096;

// Fill patterns for SetFillStyle.
inline constexpr uint16_t kEmptyFill = 0;  // the background colour
inline constexpr uint16_t kSolidFill = 1;
inline constexpr uint16_t kLineFill = 2;       // horizontal lines
inline constexpr uint16_t kLtSlashFill = 3;    // thin rising diagonals
inline constexpr uint16_t kSlashFill = 4;      // thick rising diagonals
inline constexpr uint16_t kBkSlashFill = 5;    // thick falling diagonals
inline constexpr uint16_t kLtBkSlashFill = 6;  // thin falling diagonals
inline constexpr uint16_t kHatchFill = 7;      // a square grid
inline constexpr uint16_t kXHatchFill = 8;     // a diagonal grid
inline constexpr uint16_t kInterleaveFill = 9;
inline constexpr uint16_t kWideDotFill = 10;
inline constexpr uint16_t kCloseDotFill = 11;

// A detection routine returns the mode to use, or a negative value when its
// board is absent.
using DetectRoutine = int16_t (*)();

// Registers a driver file by name; returns its driver number (the same one
// again for a name already registered), or kGrError when the table is full.
int16_t InstallUserDriver(std::string_view name, DetectRoutine detect);

// Loads the driver's file from `path` (the current directory when empty),
// gives it its memory and enters `graph_mode`. With kDetect the detection
// routines choose driver and mode. On failure the screen is left as it was,
// `graph_driver` holds the error and GraphResult returns it.
void InitGraph(int16_t& graph_driver, int16_t& graph_mode, std::string_view path);
// Leaves graphics: the driver is closed and unloaded, its memory released and
// the BIOS mode in force before InitGraph set again.
void CloseGraph();
int16_t GraphResult();
std::string GraphErrorMsg(int16_t error_code);
// Memory given to the next InitGraph's driver (fill seeds, BIOS blocks).
void SetGraphBufSize(uint16_t size);

void ClearDevice();
void SetColor(uint16_t color);
uint16_t GetColor();
uint16_t GetMaxX();
uint16_t GetMaxY();
uint16_t GetMaxColor();
void PutPixel(int16_t x, int16_t y, uint16_t color);
uint16_t GetPixel(int16_t x, int16_t y);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetFillStyle(uint16_t pattern, uint16_t color);
// Paints the area around (x, y) bounded by pixels of `border` in the fill style.
void FloodFill(int16_t x, int16_t y, uint16_t border);

}  // namespace platform::bgi
