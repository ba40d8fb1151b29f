// Unit mouse: a pointer of the toolkit's own, drawn on the page on display by
// the mouse driver's event handler at interrupt time. Programs hide it around
// their own drawing and register work; PointerVisible is the only guard.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"
#include "platform/core/shared.h"

// Non-zero (the low byte of the reset's answer) when a driver was found.
extern uint8_t MousePresent;
// Colour of the pointer in style 0.
extern uint8_t PointerColor;
// 0: shape drawn in PointerColor; 1: in its own colours; other: not drawn.
extern uint8_t PointerStyle;
// The pointer's ImageBlock (the built-in arrow) and the 38-byte block that
// holds the pixels under it; both in conventional memory.
extern platform::FarPtr PointerShape;
extern platform::FarPtr PointerBackground;

// Changed by the event handler, read by the program.
extern platform::Shared<uint16_t> PointerX, PointerY;            // top-left pixel where last drawn
extern platform::Shared<uint16_t> MickeyX, MickeyY;              // running counts from the driver
extern platform::Shared<uint16_t> MickeyOriginX, MickeyOriginY;  // counts at column/row 0
extern platform::Shared<uint16_t> MouseRatioX, MouseRatioY;      // mickeys per page width/height
extern platform::Shared<uint8_t> PointerVisible;

inline constexpr uint16_t kPointerBackgroundBytes = 38;  // header and 32 pixels

// Resets the driver, installs the event handler (when a driver answered) and
// the exit procedure that gives the driver back.
void InitMouse();

void ShowPointer();
void HidePointer();
void GetMousePos(uint16_t& X, uint16_t& Y);
// Bit 0 left, bit 1 right, bit 2 middle.
uint8_t GetMouseButtons();
void SetMouseRatio(uint16_t RatioX, uint16_t RatioY);
