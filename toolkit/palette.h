// Unit palette: the DAC colour lookup table. Ranges of an RgbPalette are read
// and written (in bursts timed to the vertical retrace, or at once), faded in
// 64 timed steps, searched for the nearest colour and rotated.
#pragma once

#include <array>
#include <cstdint>

struct RgbColor {
  uint8_t Red;
  uint8_t Green;
  uint8_t Blue;
};
// 256 entries of 6-bit DAC values; entry i begins at byte 3 * i.
using RgbPalette = std::array<RgbColor, 256>;
static_assert(sizeof(RgbPalette) == 768);

// A range First..Last is inclusive, and entry i of the range is entry i of the
// record: nothing outside the range is read or written.
void GetPalette(RgbPalette& Pal, uint8_t First, uint8_t Last);
void SetPalette(const RgbPalette& Pal, uint8_t First, uint8_t Last);
void SetPaletteNoWait(const RgbPalette& Pal, uint8_t First, uint8_t Last);

// Fades over about Time milliseconds of the timer unit's ticks, in 64 steps,
// each written during a vertical retrace. The timer is started for the fade
// when it is not running, and stopped again afterwards.
void FadeToPalette(const RgbPalette& Target, uint8_t First, uint8_t Last, uint16_t Time);
void FadeToColor(uint8_t Red, uint8_t Green, uint8_t Blue, uint16_t Time);
void FadeToBlack(uint16_t Time);

// The entry nearest to the colour by the sum of absolute differences; ties go
// to the highest index, except that the first exact match ends the search.
uint8_t FindColor(const RgbPalette& Pal, uint8_t Red, uint8_t Green, uint8_t Blue);
// Direction 1 moves the colours of First..Last one place down (entry First to
// Last); any other value one place up (entry Last to First).
void RotatePalette(RgbPalette& Pal, uint8_t First, uint8_t Last, uint8_t Direction);
