// Port addresses, register indexes and the bits the adapter acts on, with what
// each means on the IBM VGA.
#pragma once

#include <cstdint>

namespace platform::vga {

// Ports. The CRTC and Input Status 1 sit at 3Dxh or 3Bxh by Misc Output bit 0.
inline constexpr uint16_t kPortFirst = 0x3B0;
inline constexpr uint16_t kPortLast = 0x3DF;
inline constexpr uint16_t kPortMonoCrtcIndex = 0x3B4;
inline constexpr uint16_t kPortMonoCrtcData = 0x3B5;
inline constexpr uint16_t kPortMonoStatus1 = 0x3BA;  // read; write: feature control
inline constexpr uint16_t kPortAttribute = 0x3C0;    // index and data writes, index read
inline constexpr uint16_t kPortAttributeRead = 0x3C1;
inline constexpr uint16_t kPortMiscWrite = 0x3C2;  // read: Input Status 0
inline constexpr uint16_t kPortSeqIndex = 0x3C4;
inline constexpr uint16_t kPortSeqData = 0x3C5;
inline constexpr uint16_t kPortDacMask = 0x3C6;
inline constexpr uint16_t kPortDacReadIndex = 0x3C7;  // read: DAC state
inline constexpr uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr uint16_t kPortDacData = 0x3C9;
inline constexpr uint16_t kPortFeatureRead = 0x3CA;
inline constexpr uint16_t kPortMiscRead = 0x3CC;
inline constexpr uint16_t kPortGcIndex = 0x3CE;
inline constexpr uint16_t kPortGcData = 0x3CF;
inline constexpr uint16_t kPortColorCrtcIndex = 0x3D4;
inline constexpr uint16_t kPortColorCrtcData = 0x3D5;
inline constexpr uint16_t kPortColorStatus1 = 0x3DA;

// Miscellaneous Output.
inline constexpr uint8_t kMiscColorIo = 0x01;    // CRTC and status at 3Dxh (else 3Bxh)
inline constexpr uint8_t kMiscEnableRam = 0x02;  // the CPU reaches video memory

// Sequencer.
inline constexpr uint8_t kSeqReset = 0x00;
inline constexpr uint8_t kSeqClocking = 0x01;
inline constexpr uint8_t kSeqMapMask = 0x02;
inline constexpr uint8_t kMapMaskPlanes = 0x0F;  // bits 0-3, one per plane
inline constexpr uint8_t kSeqCharMap = 0x03;
inline constexpr uint8_t kSeqMemoryMode = 0x04;
inline constexpr uint8_t kClockingEightDots = 0x01;  // 8-dot characters (else 9)
inline constexpr uint8_t kClockingHalfClock = 0x08;  // dot clock divided by 2
inline constexpr uint8_t kClockingScreenOff = 0x20;
inline constexpr uint8_t kMemoryModeExtended = 0x02;    // more than 64 KB present
inline constexpr uint8_t kMemoryModeOddEvenOff = 0x04;  // host odd/even addressing disabled
inline constexpr uint8_t kMemoryModeChain4 = 0x08;

// Graphics Controller.
inline constexpr uint8_t kGcSetReset = 0x00;
inline constexpr uint8_t kGcEnableSetReset = 0x01;
inline constexpr uint8_t kGcColorCompare = 0x02;
inline constexpr uint8_t kGcDataRotate = 0x03;  // bits 0-2 count, bits 3-4 function
inline constexpr uint8_t kGcReadMap = 0x04;
inline constexpr uint8_t kGcMode = 0x05;
inline constexpr uint8_t kGcMisc = 0x06;
inline constexpr uint8_t kGcColorDontCare = 0x07;
inline constexpr uint8_t kGcBitMask = 0x08;
inline constexpr uint8_t kGcModeReadCompare = 0x08;  // read mode 1
inline constexpr uint8_t kGcModeHostOddEven = 0x10;
inline constexpr uint8_t kGcModeInterleaved = 0x20;  // two bits a pixel from plane pairs
inline constexpr uint8_t kGcMode256Color = 0x40;
inline constexpr uint8_t kGcMiscGraphics = 0x01;

// CRT controller.
inline constexpr uint8_t kCrtcHorizontalTotal = 0x00;
inline constexpr uint8_t kCrtcHorizontalDisplayEnd = 0x01;
inline constexpr uint8_t kCrtcVerticalTotal = 0x06;
inline constexpr uint8_t kCrtcOverflow = 0x07;
inline constexpr uint8_t kCrtcPresetRowScan = 0x08;  // bits 0-4 row scan, 5-6 byte panning
inline constexpr uint8_t kCrtcMaxScanLine = 0x09;
inline constexpr uint8_t kCrtcCursorStart = 0x0A;  // bits 0-4 first line, bit 5 cursor off
inline constexpr uint8_t kCrtcCursorEnd = 0x0B;    // bits 0-4 last line
inline constexpr uint8_t kCrtcStartHigh = 0x0C;
inline constexpr uint8_t kCrtcStartLow = 0x0D;
inline constexpr uint8_t kCrtcCursorHigh = 0x0E;
inline constexpr uint8_t kCrtcCursorLow = 0x0F;
inline constexpr uint8_t kCrtcVerticalRetraceStart = 0x10;
inline constexpr uint8_t kCrtcVerticalRetraceEnd = 0x11;  // bit 7: protect 00h-07h
inline constexpr uint8_t kCrtcVerticalDisplayEnd = 0x12;
inline constexpr uint8_t kCrtcOffset = 0x13;
inline constexpr uint8_t kCrtcUnderline = 0x14;  // bits 0-4 underline line, bit 6 doublewords
inline constexpr uint8_t kCrtcVerticalBlankStart = 0x15;
inline constexpr uint8_t kCrtcVerticalBlankEnd = 0x16;
inline constexpr uint8_t kCrtcModeControl = 0x17;
inline constexpr uint8_t kCrtcLineCompare = 0x18;
inline constexpr uint8_t kCrtcProtect = 0x80;
// Overflow (07h): bits 8 and 9 of the vertical values.
inline constexpr uint8_t kOverflowTotal8 = 0x01;
inline constexpr uint8_t kOverflowDisplayEnd8 = 0x02;
inline constexpr uint8_t kOverflowRetraceStart8 = 0x04;
inline constexpr uint8_t kOverflowBlankStart8 = 0x08;
inline constexpr uint8_t kOverflowLineCompare8 = 0x10;  // stays writable under protection
inline constexpr uint8_t kOverflowTotal9 = 0x20;
inline constexpr uint8_t kOverflowDisplayEnd9 = 0x40;
inline constexpr uint8_t kOverflowRetraceStart9 = 0x80;
// Max scan line (09h).
inline constexpr uint8_t kMaxScanLineBits = 0x1F;
inline constexpr uint8_t kMaxScanBlankStart9 = 0x20;
inline constexpr uint8_t kMaxScanLineCompare9 = 0x40;
inline constexpr uint8_t kMaxScanDoubleScan = 0x80;
inline constexpr uint8_t kCursorOff = 0x20;
inline constexpr uint8_t kUnderlineDoubleword = 0x40;
inline constexpr uint8_t kModeControlBank13 = 0x01;  // clear: address bit 13 from row scan bit 0
inline constexpr uint8_t kModeControlBank14 = 0x02;  // clear: address bit 14 from row scan bit 1
inline constexpr uint8_t kModeControlVerticalByTwo = 0x04;
inline constexpr uint8_t kModeControlAddressWrap = 0x20;  // word mode: bit 0 from counter bit 15
inline constexpr uint8_t kModeControlByteMode = 0x40;
inline constexpr uint8_t kModeControlEnableSync = 0x80;

// Attribute Controller.
inline constexpr uint8_t kAttrPaletteSource = 0x20;  // index bit 5: display owns the palette
inline constexpr uint8_t kAttrMode = 0x10;
inline constexpr uint8_t kAttrOverscan = 0x11;
inline constexpr uint8_t kAttrPlaneEnable = 0x12;
inline constexpr uint8_t kAttrPanning = 0x13;
inline constexpr uint8_t kAttrColorSelect = 0x14;
inline constexpr uint8_t kAttrModeGraphics = 0x01;
inline constexpr uint8_t kAttrModeLineGraphics = 0x04;   // 9th dot repeats for C0h-DFh
inline constexpr uint8_t kAttrModeBlink = 0x08;          // attribute bit 7 blinks
inline constexpr uint8_t kAttrModePanReset = 0x20;       // panning ends at the line compare
inline constexpr uint8_t kAttrMode8Bit = 0x40;           // 256-colour output
inline constexpr uint8_t kAttrModePaletteBits54 = 0x80;  // colour select gives bits 5-4

// Input Status 1.
inline constexpr uint8_t kStatusDisplayOff = 0x01;  // not in the displayed area
inline constexpr uint8_t kStatusRetrace = 0x08;     // vertical retrace

}  // namespace platform::vga
