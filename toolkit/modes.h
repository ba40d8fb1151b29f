// Unit modes: the screen state, adapter detection, the unchained 256-colour
// modes and their pages, the SuperVGA 640x400 mode, pixel access and the
// free-size modes. Every other unit reads ScreenState directly.
#pragma once

#include <cstdint>

struct ScreenStateRecord {
  bool VgaPresent = false;
  uint8_t ActivePage = 0;
  uint8_t LastPage = 0;
  int8_t ModeNumber = 2;
  uint16_t MaxX = 319;
  uint16_t MaxY = 199;
  uint16_t ScanLines = 400;
  bool Has512K = false;
  uint16_t LineWidth = 320;
  uint16_t PageHeight = 200;
  bool SuperVga = false;
  uint8_t SavedMode = 3;
  uint16_t ActiveSegment = 0xA000;
  uint16_t VisualSegment = 0xA000;
  uint16_t PageParagraphs = 0;
  uint16_t PageBytes = 0;
  uint8_t DrawColor = 0;  // InitModes makes it 15
};
extern ScreenStateRecord ScreenState;

// One set of vertical timing values for the CRT controller.
struct VerticalTiming {
  uint16_t MiscOutput;  // low byte: clock select (bits 2-3), sync polarity (bits 6-7)
  uint16_t VerticalTotal;
  uint16_t RetraceStart;
  uint16_t RetraceEnd;  // low byte, bits 0-3
  uint16_t DisplayEnd;
  uint16_t BlankStart;
  uint16_t BlankEnd;  // low byte
};
inline constexpr int kVerticalTimingEntries = 6;
// Entries 0-4 are fixed (350, 400, 480, 544, 560 lines); entry 5 is the working
// entry that SetModeSize rewrites, starting as a copy of entry 1.
extern VerticalTiming VerticalTimings[kVerticalTimingEntries];

// The two horizontal timing sets of SetModeSize: CRTC 00h-05h, in that order.
extern const uint8_t HorizontalTimings[2][6];
// BIOS modes tried by the SuperVGA search after the VESA call.
extern const uint8_t SuperVgaModes[11];

void InitModes();
void RestoreTextMode();

void UnchainVga(bool Clear);
void InitUnchained();
void ComputePageGeometry();
void LoadVerticalTiming(uint8_t Entry);
void SetMode(int8_t Number);

void SetActivePage(uint8_t Page);
void ShowPage(uint8_t Page);
void CopyPage(uint8_t Source, uint8_t Dest);
void SetDisplayStart(uint16_t Start, uint8_t Pan);

bool InitSuperVga(uint8_t BiosMode);

void PutPixel(uint16_t X, uint16_t Y, uint8_t Colour);
uint8_t GetPixel(uint16_t X, uint16_t Y);
void ClearPage();
void SetPlaneMask(uint8_t Mask);

void SetModeSize(uint16_t Width, uint16_t Height);
