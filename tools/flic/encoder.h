// An FLI/FLC animation encoder: 256-colour frames (an index plane and an 8-bit
// RGB palette each) into a file, every frame as the smallest chunks it can
// find, followed by the ring frame that turns the last picture into the first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flic {

// Chunk types of the format.
inline constexpr uint16_t kColor256 = 4;   // palette packets, 8-bit components
inline constexpr uint16_t kDeltaFlc = 7;   // word-oriented line delta (SS2)
inline constexpr uint16_t kColor64 = 11;   // palette packets, 6-bit components
inline constexpr uint16_t kDeltaFli = 12;  // byte-oriented line delta (LC)
inline constexpr uint16_t kBlack = 13;
inline constexpr uint16_t kByteRun = 15;
inline constexpr uint16_t kCopy = 16;

inline constexpr uint16_t kFliMagic = 0xAF11;
inline constexpr uint16_t kFlcMagic = 0xAF12;
inline constexpr uint16_t kFrameMagic = 0xF1FA;

using Palette = std::array<uint8_t, 768>;  // red, green, blue per entry, 0-255

struct Frame {
  std::vector<uint8_t> pixels;  // width x height indexes, row by row
  Palette palette{};
  // 0: the smallest choice. Otherwise the chunk type this frame must use (a
  // frame that cannot be coded so falls back to the smallest).
  uint16_t picture_chunk = 0;
  uint16_t colour_chunk = 0;
};

struct Options {
  bool flc = true;  // AF12h; false: AF11h (speed in 1/70 s, 6-bit colours by default)
  uint16_t width = 320;
  uint16_t height = 200;
  uint32_t speed = 70;  // FLC: milliseconds; FLI: 1/70 s
  // For tests of a player's stream mode: every frame at least 64 KB (a
  // padding chunk), or every picture chunk but the copy at least 64 KB (padded
  // at its end; the byte delta is then not chosen).
  bool big_frames = false;
  bool big_chunks = false;
};

// What one frame was coded as, in file order (the ring frame last).
struct FrameReport {
  std::vector<uint16_t> chunk_types;
  uint32_t size = 0;
};

struct Encoded {
  std::vector<uint8_t> bytes;
  std::vector<FrameReport> frames;
};

// Frames must be width x height; an empty list gives a file without frames.
Encoded Encode(const std::vector<Frame>& frames, const Options& options);

// One chunk's data (what follows its 6-byte header); empty when the picture
// cannot be coded that way. `previous` is null for the first picture.
std::vector<uint8_t> EncodePicture(uint16_t type, const std::vector<uint8_t>* previous,
                                   const std::vector<uint8_t>& picture, uint16_t width,
                                   uint16_t height, bool& possible);
std::vector<uint8_t> EncodeColours(uint16_t type, const Palette* previous, const Palette& palette);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace flic
