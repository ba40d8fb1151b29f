#include "platform/vga/scanout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vga/register_map.h"
#include "platform/vga/registers.h"
#include "platform/vga/scanout_internal.h"

namespace platform::vga {
namespace scanout {

Geometry ComputeGeometry(const VgaState& state) {
  Geometry g;
  const auto& crtc = state.crtc;
  const uint8_t mode_control = state.attr[kAttrMode];
  if ((mode_control & kAttrModeGraphics) == 0) {
    g.kind = Kind::kText;
  } else if (mode_control & kAttrMode8Bit) {  // 256-colour output (two dots per pixel)
    g.kind = Kind::kColour256;
  } else {
    g.kind = Kind::kPlanar16;
  }
  g.wide = g.kind == Kind::kColour256 && (state.seq_extended_mode & kExtendedModeWide) != 0;
  g.half_dot_clock = HalfDotClock(state.seq);
  g.chars = static_cast<int>(HorizontalDisplayed(crtc));
  if (g.kind == Kind::kColour256) {
    g.dots = g.wide ? 8 : 4;
  } else {
    g.dots = EightDotClocks(state.seq) ? 8 : 9;
  }
  g.width = g.chars * g.dots * (g.half_dot_clock ? 2 : 1);

  g.height = static_cast<int>(VerticalDisplayEnd(crtc)) + 1;
  g.max_scan_line = MaxScanLine(crtc);
  g.double_scan = DoubleScan(crtc);
  g.line_compare = static_cast<int>(LineCompare(crtc));

  const uint8_t crtc_mode = crtc[kCrtcModeControl];
  if (crtc[kCrtcUnderline] & kUnderlineDoubleword) {
    g.address_size = AddressSize::kDoubleword;
  } else if (crtc_mode & kModeControlByteMode) {
    g.address_size = AddressSize::kByte;
  } else {
    g.address_size = AddressSize::kWord;
  }
  g.word_bit15 = (crtc_mode & kModeControlAddressWrap) != 0;
  g.row_scan_bits = ((crtc_mode & kModeControlBank13) ? 0u : 0x2000u) |
                    ((crtc_mode & kModeControlBank14) ? 0u : 0x4000u);
  g.interleaved = g.kind == Kind::kPlanar16 && (state.gc[kGcMode] & kGcModeInterleaved) != 0;
  g.row_advance = RowOffset(crtc);
  g.start = state.latched_start + BytePanning(crtc);
  g.preset_row_scan = PresetRowScan(crtc);

  const int pan = state.latched_pan & 0x0F;
  if (g.kind == Kind::kColour256) {
    g.pan = (pan >> 1) & 0x03;  // 2, 4, 6 move by one, two, three 8-bit pixels
  } else if (g.dots == 9) {
    g.pan = pan < 8 ? pan + 1 : 0;  // 8 is the unshifted position of a 9-dot cell
  } else {
    g.pan = pan & 0x07;
  }
  g.pan_reset_at_compare = (mode_control & kAttrModePanReset) != 0;
  // Palette address source clear, or Sequencer screen off: the DAC sees black.
  g.blank = (state.attr_index & kAttrPaletteSource) == 0 ||
            (state.seq[kSeqClocking] & kClockingScreenOff) != 0;
  g.plane_size = state.plane_size;
  const bool power_of_two = g.plane_size != 0 && (g.plane_size & (g.plane_size - 1)) == 0;
  g.plane_mask = power_of_two ? g.plane_size - 1 : 0;
  return g;
}

namespace {

uint32_t DacColour(const VgaState& state, int index) {
  auto eight = [](uint8_t v) -> uint32_t {
    v &= 0x3F;
    return static_cast<uint32_t>((v << 2) | (v >> 4));
  };
  const uint8_t* entry = &state.dac[static_cast<size_t>(index & state.dac_mask) * 3];
  return (eight(entry[0]) << 16) | (eight(entry[1]) << 8) | eight(entry[2]);
}

// The attribute controller's path from a 4-bit colour to a DAC index.
int AttributeToDac(const VgaState& state, int colour) {
  const uint8_t mode_control = state.attr[kAttrMode];
  const uint8_t colour_select = state.attr[kAttrColorSelect];
  const int palette = state.attr[colour & state.attr[kAttrPlaneEnable] & 0x0F] & 0x3F;
  int index = (mode_control & kAttrModePaletteBits54)
                  ? (palette & 0x0F) | ((colour_select & 0x03) << 4)
                  : palette;
  return index | ((colour_select & 0x0C) << 4);
}

// One colour per index, and one spare entry so that an 8-byte load at index 255
// (the vector path below reads two neighbouring entries at once) stays inside the table.
using ColourTable = std::array<uint32_t, 257>;

// One table per frame: building it costs far less than a line of pixels, and it
// can never go stale against a state changed behind the generation counter.
void BuildColourTable(const VgaState& state, const Geometry& g, ColourTable& lut) {
  lut[256] = 0;
  if (g.kind == Kind::kColour256) {
    for (int i = 0; i < 256; ++i) lut[i] = DacColour(state, i);
    return;
  }
  for (int i = 0; i < 16; ++i) lut[i] = DacColour(state, AttributeToDac(state, i));
  for (int i = 16; i < 256; ++i) lut[i] = lut[i & 0x0F];
}

void EmitLine(const scanout::LineBuffer& line, const Geometry& g, int pan, const uint32_t* lut,
              uint32_t* dst) {
  const uint8_t* src = line.data() + pan;
  const int width = g.width;
  if (!g.half_dot_clock) {
    for (int x = 0; x < width; ++x) dst[x] = lut[src[x]];
    return;
  }
  for (int x = 0; x < width / 2; ++x) dst[2 * x] = dst[2 * x + 1] = lut[src[x]];
}

// Without SSE2, GCC would pack four table loads into one vector store with its own
// shuffles, which is slower than four plain stores.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__SSE2__)
#define UNCHAINED_SCALAR_STORES __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define UNCHAINED_SCALAR_STORES
#endif

// Keeps a shifted value in its register so that the compiler takes the next two
// indices from its low and high byte instead of shifting the original again for each.
#if defined(__GNUC__)
#define UNCHAINED_KEEP(v) asm("" : "+r"(v))
#else
#define UNCHAINED_KEEP(v) static_cast<void>(v)
#endif

#if defined(__SSE2__)
// The colours of the two indices in bytes 0 and 1 of `bytes`, in lanes 0 and 2: each
// 8-byte load brings the wanted colour in its low half.
inline __m128 TwoColours(uint64_t bytes, const uint32_t* lut) {
  auto entry = [lut](uint64_t index) { return reinterpret_cast<const __m64*>(lut + index); };
  return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), entry(bytes & 0xFF)),
                      entry((bytes >> 8) & 0xFF));
}

// One 16-byte store instead of four 4-byte ones.
inline void StoreFour(__m128 first, __m128 second, uint32_t* dst) {
  const __m128 four = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_castps_si128(four));
}

// Four pixels from the packed plane bytes of one address, plane 0 leftmost.
inline void FourPixels(uint64_t bytes, const uint32_t* lut, uint32_t* dst) {
  const __m128 first = TwoColours(bytes, lut);
  bytes >>= 16;
  UNCHAINED_KEEP(bytes);
  StoreFour(first, TwoColours(bytes, lut), dst);
}

// Eight pixels from eight consecutive index bytes, the lowest leftmost.
inline void EightPixels(uint64_t bytes, const uint32_t* lut, uint32_t* dst) {
  const __m128 first = TwoColours(bytes, lut);
  bytes >>= 16;
  UNCHAINED_KEEP(bytes);
  const __m128 second = TwoColours(bytes, lut);
  bytes >>= 16;
  UNCHAINED_KEEP(bytes);
  StoreFour(first, second, dst);
  const __m128 third = TwoColours(bytes, lut);
  bytes >>= 16;
  UNCHAINED_KEEP(bytes);
  StoreFour(third, TwoColours(bytes, lut), dst + 4);
}
#else
// Four pixels from the packed plane bytes of one address, plane 0 leftmost.
UNCHAINED_SCALAR_STORES inline void FourPixels(uint64_t bytes, const uint32_t* lut, uint32_t* dst) {
  dst[0] = lut[bytes & 0xFF];
  dst[1] = lut[(bytes >> 8) & 0xFF];
  bytes >>= 16;
  UNCHAINED_KEEP(bytes);
  dst[2] = lut[bytes & 0xFF];
  dst[3] = lut[(bytes >> 8) & 0xFF];
}

// Eight pixels from eight consecutive index bytes, the lowest leftmost.
UNCHAINED_SCALAR_STORES inline void EightPixels(uint64_t bytes, const uint32_t* lut,
                                                uint32_t* dst) {
  FourPixels(bytes, lut, dst);
  FourPixels(bytes >> 32, lut, dst + 4);
}
#endif

// While a line does not wrap at the end of a plane its pixels come straight from
// the interleaved video memory: byte addressing reads consecutive plane bytes
// (back to back there), doubleword addressing every fourth address (16 bytes apart).
UNCHAINED_SCALAR_STORES bool DirectColour256(const VgaState& state, const Geometry& g,
                                             uint32_t row_start, int pan, const uint32_t* lut,
                                             uint32_t* dst) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (g.half_dot_clock || g.row_scan_bits != 0) return false;
  const int width = g.width;
  const int fetches = (pan + width + 3) / 4;
  uint32_t step;
  if (g.address_size == AddressSize::kByte) {
    step = 1;
  } else if (g.address_size == AddressSize::kDoubleword && pan == 0) {
    step = 4;
  } else {
    return false;
  }
  const uint32_t first = MemoryAddress(row_start, 0, g) % g.plane_size;
  if (first + static_cast<uint64_t>(fetches - 1) * step >= g.plane_size) return false;
  const uint8_t* src = state.vram.data() + static_cast<size_t>(first) * 4;
  int x = 0;
  if (step == 1) {
    src += pan;
    // Eight pixels per load, taken apart in registers instead of eight byte loads;
    // two loads per round keep more table lookups in flight.
    for (; x + 16 <= width; x += 16) {
      uint64_t first_eight, second_eight;
      std::memcpy(&first_eight, src + x, sizeof first_eight);
      std::memcpy(&second_eight, src + x + 8, sizeof second_eight);
      EightPixels(first_eight, lut, dst + x);
      EightPixels(second_eight, lut, dst + x + 8);
    }
    for (; x < width; ++x) dst[x] = lut[src[x]];
    return true;
  }
  for (; x + 4 <= width; x += 4, src += 16) {
    uint32_t bytes;
    std::memcpy(&bytes, src, sizeof bytes);
    FourPixels(bytes, lut, dst + x);
  }
  for (int plane = 0; x < width; ++x, ++plane) dst[x] = lut[src[plane]];
  return true;
}

}  // namespace
}  // namespace scanout

void RenderFrame(const VgaState& state, uint64_t frame_number, Frame& out) {
  using namespace scanout;
  const Geometry g = ComputeGeometry(state);
  out.width = g.width;
  out.height = g.height;
  const size_t width = static_cast<size_t>(g.width);
  out.pixels.resize(width * static_cast<size_t>(g.height));
  const bool memory_ok =
      state.plane_size != 0 && state.vram.size() >= static_cast<size_t>(state.plane_size) * 4;
  if (g.blank || !memory_ok) {
    std::fill(out.pixels.begin(), out.pixels.end(), 0u);
    return;
  }

  ColourTable lut;
  BuildColourTable(state, g, lut);
  LineBuffer line;
  const TextBlink blink = BlinkAt(frame_number);

  uint32_t row_start = g.start;
  int row_scan = g.preset_row_scan;
  bool second_scan = false;  // double scan: the second showing of the same row scan
  int pan = g.pan;
  bool have_previous = false;
  uint32_t previous_start = 0;
  int previous_scan = 0, previous_pan = 0;

  for (int y = 0; y < g.height; ++y) {
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * width;
    // Graphics lines depend on the row start and panning only; text, and the
    // CGA-style banks, also on the row scan.
    const int scan_key = (g.kind == Kind::kText || g.row_scan_bits != 0) ? row_scan : 0;
    if (have_previous && row_start == previous_start && scan_key == previous_scan &&
        pan == previous_pan) {
      std::memcpy(dst, dst - width, width * sizeof(uint32_t));
    } else {
      switch (g.kind) {
        case Kind::kColour256:
          if (!DirectColour256(state, g, row_start, pan, lut.data(), dst)) {
            FetchColour256(state, g, row_start, row_scan, line);
            EmitLine(line, g, pan, lut.data(), dst);
          }
          break;
        case Kind::kPlanar16:
          FetchPlanar16(state, g, row_start, row_scan, line);
          EmitLine(line, g, pan, lut.data(), dst);
          break;
        case Kind::kText:
          FetchText(state, g, row_start, row_scan, blink, line);
          EmitLine(line, g, pan, lut.data(), dst);
          break;
      }
      have_previous = true;
      previous_start = row_start;
      previous_scan = scan_key;
      previous_pan = pan;
    }

    // The lines below the line compare value restart at address 0.
    if (y == g.line_compare) {
      row_start = 0;
      row_scan = 0;
      second_scan = false;
      if (g.pan_reset_at_compare) pan = 0;
      continue;
    }
    if (g.double_scan && !second_scan) {
      second_scan = true;
      continue;
    }
    second_scan = false;
    if (row_scan == g.max_scan_line) {
      row_scan = 0;
      row_start += g.row_advance;
    } else {
      row_scan = (row_scan + 1) & 0x1F;
    }
  }
}

uint64_t PictureKey(const VgaState& state, uint64_t frame_number) {
  using namespace scanout;
  uint64_t blink = 0;
  if ((state.attr[kAttrMode] & kAttrModeGraphics) == 0) {
    // Text draws the cursor and blinking characters by the frame count.
    const TextBlink phase = BlinkAt(frame_number);
    if ((state.crtc[kCrtcCursorStart] & kCursorOff) == 0 && phase.cursor_on) blink |= 1;
    if ((state.attr[kAttrMode] & kAttrModeBlink) != 0 && phase.chars_on) blink |= 2;
  }
  return state.generation << 2 | blink;
}

std::string DescribeMode(const VgaState& state) {
  using namespace scanout;
  const Geometry g = ComputeGeometry(state);
  if (g.blank) return "blank";
  if (g.kind == Kind::kText) {
    const int cell = (g.max_scan_line + 1) * (g.double_scan ? 2 : 1);
    return std::to_string(g.chars) + "x" + std::to_string(g.height / cell) + " text";
  }
  std::string size = std::to_string(g.width) + "x" + std::to_string(g.height);
  return size + (g.kind == Kind::kColour256 ? " 256 colours" : " 16 colours");
}

}  // namespace platform::vga
