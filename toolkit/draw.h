// Unit draw: lines, runs and boxes, the span flood fill and text in the
// BIOS's 8x8 font, all straight into the active page of a planar mode.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/far_ptr.h"

// Capacity of the flood fill's queue in entries, lowered when the heap is short.
extern uint16_t FillQueueSize;
// The BIOS's 8x8 font, fetched on the first DrawChar; null until then.
extern platform::FarPtr FontPointer;

void DrawLine(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2);
void DrawHLine(uint16_t X1, uint16_t Y, uint16_t X2);
void DrawVLine(uint16_t X, uint16_t Y1, uint16_t Y2);
void FillBox(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2);
void FloodFill(uint16_t X, uint16_t Y);
void DrawChar(uint16_t X, uint16_t Y, uint8_t Ch, uint8_t Fore, uint8_t Back);
// S is a counted string of up to 255 characters; longer input is cut there.
void DrawString(uint16_t X, uint16_t Y, std::string_view S, uint8_t Fore, uint8_t Back);
