// VGA port addresses and register indexes the toolkit programs, in one place.
#pragma once

#include <cstdint>

namespace vga_port {

inline constexpr uint16_t kAttribute = 0x3C0;
inline constexpr uint16_t kMiscWrite = 0x3C2;
inline constexpr uint16_t kSequencer = 0x3C4;
inline constexpr uint16_t kSequencerData = 0x3C5;
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kMiscRead = 0x3CC;
inline constexpr uint16_t kGraphics = 0x3CE;
inline constexpr uint16_t kGraphicsData = 0x3CF;
inline constexpr uint16_t kCrtc = 0x3D4;
inline constexpr uint16_t kCrtcData = 0x3D5;
inline constexpr uint16_t kInputStatus1 = 0x3DA;

inline constexpr uint8_t kRetraceBit = 0x08;  // Input Status 1 bit 3: vertical retrace

// Sequencer indexes.
inline constexpr uint8_t kSeqReset = 0x00;
inline constexpr uint8_t kSeqMapMask = 0x02;
inline constexpr uint8_t kSeqMemoryMode = 0x04;
// Graphics Controller indexes.
inline constexpr uint8_t kGcEnableSetReset = 0x01;
inline constexpr uint8_t kGcDataRotate = 0x03;
inline constexpr uint8_t kGcReadMap = 0x04;
inline constexpr uint8_t kGcMode = 0x05;
inline constexpr uint8_t kGcMisc = 0x06;
inline constexpr uint8_t kGcBitMask = 0x08;
// CRT controller indexes.
inline constexpr uint8_t kCrtcMaxScanLine = 0x09;
inline constexpr uint8_t kCrtcStartHigh = 0x0C;
inline constexpr uint8_t kCrtcStartLow = 0x0D;
inline constexpr uint8_t kCrtcOffset = 0x13;
inline constexpr uint8_t kCrtcUnderline = 0x14;
inline constexpr uint8_t kCrtcModeControl = 0x17;
inline constexpr uint8_t kCrtcRetraceEnd = 0x11;

}  // namespace vga_port
