#include "toolkit/gif.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/bus.h"
#include "platform/core/registers.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/runtime.h"
#include "toolkit/memory.h"
#include "toolkit/modes.h"
#include "toolkit/vga_ports.h"

using platform::FarPtr;
using platform::Intr;
using platform::Out;
using platform::OutW;
using platform::ReadMem8;
using platform::Registers;
using platform::WriteMem8;
using platform::runtime::FreeMem;
using platform::runtime::GetMem;
using platform::runtime::ShortString;
using namespace vga_port;

uint16_t InputBufferSize = 64000;
int16_t InputError = 0;

namespace {

constexpr uint8_t kDos = 0x21;

// The one open input file and its window.
uint16_t input_handle = 0;
bool input_open = false;
FarPtr input_buffer;  // as AlignedGetMem gave it; nil when the heap was low
FarPtr read_pointer;  // the buffer's paragraph, offset = index of the next byte
int32_t window_start = 0;
int32_t file_size = 0;

bool DosSeek(int32_t pos, uint8_t method, int32_t& result) {
  Registers regs;
  regs.ax = static_cast<uint16_t>(0x4200 | method);
  regs.bx = input_handle;
  regs.cx = static_cast<uint16_t>(static_cast<uint32_t>(pos) >> 16);
  regs.dx = static_cast<uint16_t>(pos);
  Intr(kDos, regs);
  result = static_cast<int32_t>((static_cast<uint32_t>(regs.dx) << 16) | regs.ax);
  return !regs.carry();
}

void FillInput(int32_t Pos) {
  if (InputError != 0) return;
  if (Pos >= file_size) Pos = file_size - 1;  // the window starts at the last byte
  int32_t ignored;
  if (!DosSeek(Pos, 0, ignored)) {
    InputError = -1;
  } else {
    Registers regs;
    regs.ax = 0x3F00;
    regs.bx = input_handle;
    regs.cx = InputBufferSize;
    regs.ds = read_pointer.seg;
    regs.dx = 0;
    Intr(kDos, regs);
    if (regs.carry()) InputError = -1;  // a short read near the end is no failure
  }
  read_pointer.ofs = static_cast<uint16_t>(read_pointer.ofs - (Pos - window_start));
  window_start = Pos;
}

int32_t NextPosition() { return window_start + read_pointer.ofs; }

}  // namespace

void OpenInput(const ShortString& Name) {
  InputError = 0;
  input_open = false;
  const FarPtr asciiz = platform::runtime::PutAsciiz(Name.view());
  Registers regs;
  regs.ax = 0x3D40;  // open for reading, deny none
  regs.ds = asciiz.seg;
  regs.dx = asciiz.ofs;
  Intr(kDos, regs);
  if (regs.carry()) {
    InputError = -1;
  } else {
    input_handle = regs.ax;
    input_open = true;
    if (!DosSeek(0, 2, file_size)) InputError = -1;
  }
  input_buffer = AlignedGetMem(InputBufferSize);
  // A heap too low for the buffer reads as a failed open: nothing is filled or freed.
  if (input_buffer.null()) InputError = -1;
  read_pointer = FarPtr{static_cast<uint16_t>(input_buffer.seg + (input_buffer.ofs + 15) / 16), 0};
  window_start = 0;
  FillInput(0);
  read_pointer.ofs = 0;
}

uint8_t ReadInputByte() {
  if (InputError != 0) return 0;
  const uint8_t value = ReadMem8(read_pointer);
  ++read_pointer.ofs;
  if (read_pointer.ofs >= InputBufferSize) FillInput(NextPosition());
  if (NextPosition() >= file_size) InputError = -1;  // the last byte was delivered
  return value;
}

void ReadInputBlock(void* Dest, uint16_t Count) {
  if (InputError != 0) return;
  // A block that reaches the file's last byte is not delivered at all.
  if (NextPosition() + Count >= file_size) return;
  auto* to = static_cast<uint8_t*>(Dest);
  while (Count != 0) {
    uint16_t chunk = static_cast<uint16_t>(InputBufferSize - read_pointer.ofs);
    if (chunk > Count) chunk = Count;
    platform::ReadMemBlock(read_pointer, to, chunk);
    to += chunk;
    read_pointer.ofs = static_cast<uint16_t>(read_pointer.ofs + chunk);
    Count = static_cast<uint16_t>(Count - chunk);
    if (read_pointer.ofs >= InputBufferSize) FillInput(NextPosition());
  }
}

void SeekInput(int32_t Pos) {
  if (InputError != 0) return;
  if (window_start <= Pos && Pos < window_start + InputBufferSize) {
    read_pointer.ofs = static_cast<uint16_t>(Pos - window_start);
    return;
  }
  FillInput(Pos);
  read_pointer.ofs = 0;
}

void CloseInput() {
  if (input_open) {
    Registers regs;
    regs.ax = 0x3E00;
    regs.bx = input_handle;
    Intr(kDos, regs);
    input_open = false;
  }
  if (!input_buffer.null()) FreeMem(input_buffer, InputBufferSize);
  input_buffer = FarPtr{};
}

namespace {

// Block introducers and extension labels.
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kApplicationLabel = 0xFF;

constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kInterlaceFlag = 0x40;  // image rows stored in four passes
constexpr int32_t kScreenFlagsPos = 10;
constexpr int32_t kGlobalTablePos = 13;
constexpr uint16_t kColours = 256;

// The LZW table: Prefix (16-bit), Suffix and Stack (8-bit), codes 0 to 4096.
// The block is taken whole; the pixels of a string are stacked in the decoder.
constexpr uint16_t kTableEntries = 4097;
constexpr uint16_t kTableBytes = 4 * kTableEntries;  // 16388
constexpr uint16_t kSuffixOffset = 2 * kTableEntries;
constexpr uint16_t kClearCode = 256;
constexpr uint16_t kEndCode = 257;
constexpr uint16_t kFirstFreeCode = 258;
constexpr uint16_t kMaxCodeSize = 12;
// Every line the modes set fits: 640 (the SuperVGA line), free sizes up to 720.
constexpr uint16_t kRowBufferSize = 1024;
// A sound string's first pixels are kept with its code and copied whole.
constexpr uint16_t kInlinePixels = 16;

// The decoder of one load.
struct Decoder {
  FarPtr table;
  uint16_t code_size = 9;
  uint16_t next_code = kFirstFreeCode;
  uint16_t max_code = 512;
  uint16_t old_code = 0;
  uint16_t first_char = 0;
  uint16_t pending = 0;
  bool awaiting_first = true;  // no code read since the start or a clear code
  std::array<uint8_t, 255> block{};
  uint8_t block_len = 0;
  uint16_t block_pos = 1;
  uint8_t bit_byte = 0;
  uint8_t bits_left = 0;
  uint16_t cur_code = 0;
  // RowBuffer, and the row before it: a row that ends early gets back from it
  // what the copies of whole inline strings wrote past its end. Each has room
  // for such a copy at the end of the line.
  std::array<std::array<uint8_t, kRowBufferSize + kInlinePixels>, 2> rows{};
  int current_row = 0;
  std::array<uint8_t, kTableEntries> stack{};  // the string being emitted, last pixel first
  // A copy of the table's block, read once (ReadTable) and written back once
  // (WriteBack): chains and new entries cost no bus cycles.
  std::array<uint16_t, kTableEntries> prefix{};
  std::array<uint8_t, kTableEntries> suffix{};
  std::array<uint16_t, kTableEntries> length{};  // see KnownLength
  std::array<std::array<uint8_t, kInlinePixels>, kTableEntries>
      strings{};  // sound ones' first pixels
  bool bad_code = false;

  FarPtr Prefix(uint16_t code) const { return table + 2u * code; }
  FarPtr Suffix(uint16_t code) const { return table + kSuffixOffset + code; }

  // At the start and at every clear code.
  static void ResetCodes(uint16_t& size, uint16_t& next, uint16_t& max) {
    size = 9;
    next = kFirstFreeCode;
    max = 512;
  }

  // The reading position in the data, held in locals while a row is decoded:
  // the row's byte stores would otherwise oblige every field to be reloaded.
  struct Bits {
    uint8_t bit_byte;
    uint8_t bits_left;
    uint8_t block_len;
    uint16_t block_pos;
    uint16_t cur_code;
  };

  // Next byte of the data; false at a sub-block of size 0.
  bool FetchByte(Bits& b) {
    if (b.block_pos > b.block_len) {
      b.block_len = ReadInputByte();
      if (b.block_len == 0) return false;
      ReadInputBlock(block.data(), b.block_len);
      b.block_pos = 1;
    }
    b.bit_byte = block[b.block_pos - 1];
    ++b.block_pos;
    return true;
  }

  // Codes are packed lowest bit first across bytes and sub-blocks.
  uint16_t GetCode(Bits& b, uint16_t size, uint16_t max) {
    b.cur_code = b.bit_byte;
    uint16_t n = b.bits_left;
    if (!FetchByte(b)) return kEndCode;
    if (static_cast<int16_t>(size - n) > 8) {
      b.cur_code = static_cast<uint16_t>(b.cur_code | (b.bit_byte << n));
      n = static_cast<uint16_t>(n + 8);
      if (!FetchByte(b)) return kEndCode;
    }
    b.cur_code = static_cast<uint16_t>((b.cur_code | (b.bit_byte << n)) & (max - 1));
    n = static_cast<uint16_t>(size - n);
    b.bits_left = static_cast<uint8_t>(8 - n);
    b.bit_byte = static_cast<uint8_t>(b.bit_byte >> n);
    return b.cur_code;
  }

  // Copies k pixels from the top of the Stack (index top - 1 first) to the row.
  void PopPixels(uint8_t* row, uint16_t top, uint16_t k, uint16_t x) const {
    for (uint16_t i = 0; i < k; ++i) {
      row[x + i] = stack[top - 1 - i];
    }
  }

  // The row DecodeRow filled last.
  const uint8_t* Row() const { return rows[current_row].data(); }

  void DecodeRow(uint16_t width) {
    current_row ^= 1;
    uint8_t* const row = rows[current_row].data();
    uint16_t x = 0;
    if (pending != 0) {
      const uint16_t k = pending < width ? pending : width;
      PopPixels(row, pending, k, 0);
      x = k;
      pending = static_cast<uint16_t>(pending - k);
    }
    Bits b{bit_byte, bits_left, block_len, block_pos, cur_code};
    uint16_t size = code_size;
    uint16_t max = max_code;
    uint16_t next = next_code;
    uint16_t old = old_code;
    uint16_t first = first_char;
    bool fresh = awaiting_first;
    while (x < width) {
      uint16_t c = GetCode(b, size, max);
      if (c == kEndCode) break;
      if (c == kClearCode || fresh) {
        // The first code after a clear stands for one pixel and defines nothing.
        if (c == kClearCode) {
          ResetCodes(size, next, max);
          do {
            c = GetCode(b, size, max);
          } while (c == kClearCode);
        }
        fresh = false;
        old = c;
        first = c;
        if (c == kEndCode) break;
        row[x++] = static_cast<uint8_t>(c);
        continue;
      }
      if (static_cast<int16_t>(c) > static_cast<int16_t>(next)) {
        bad_code = true;
        break;
      }
      const bool being_defined = c == next;  // OldCode's string and its first pixel
      const uint16_t room = static_cast<uint16_t>(width - x);
      const uint16_t source = being_defined ? old : c;
      const uint16_t known = KnownLength(source, next);
      if (known != 0 && known + being_defined <= room) {
        CopyString(source, &row[x]);
        if (being_defined) row[x + known] = static_cast<uint8_t>(first);
        c = strings[source][0];
        x = static_cast<uint16_t>(x + known + being_defined);
      } else {
        uint16_t n = 0;
        if (being_defined) {
          stack[0] = static_cast<uint8_t>(first);
          n = 1;
          c = old;
        }
        // Chains are bounded by the Stack and by the table, whatever the data left in it.
        bool unbounded = false;
        while (c > kEndCode) {
          if (c >= kTableEntries || n >= kTableEntries - 1) {
            unbounded = true;
            break;
          }
          stack[n] = suffix[c];
          ++n;
          c = prefix[c];
        }
        if (unbounded) {
          bad_code = true;
          break;
        }
        stack[n] = static_cast<uint8_t>(c);
        ++n;
        const uint16_t k = n < room ? n : room;
        PopPixels(row, n, k, x);
        x = static_cast<uint16_t>(x + k);
        pending = static_cast<uint16_t>(n - k);
      }
      first = c;
      // A full table (no clear code in time) takes no more entries.
      if (next < kTableEntries) {
        suffix[next] = static_cast<uint8_t>(c);
        prefix[next] = old;
        const uint16_t prefix_length = KnownLength(old, next);
        length[next] = prefix_length == 0 ? 0 : static_cast<uint16_t>(prefix_length + 1);
        if (prefix_length != 0) {
          strings[next] = strings[old];
          if (prefix_length < kInlinePixels) strings[next][prefix_length] = static_cast<uint8_t>(c);
        }
        ++next;
        if (next == max && size < kMaxCodeSize) {
          ++size;
          max = static_cast<uint16_t>(max * 2);
        }
      }
      old = b.cur_code;
    }
    if (x < width) std::memcpy(row + x, rows[current_row ^ 1].data() + x, width - x);
    bit_byte = b.bit_byte;
    bits_left = b.bits_left;
    block_len = b.block_len;
    block_pos = b.block_pos;
    cur_code = b.cur_code;
    code_size = size;
    max_code = max;
    next_code = next;
    old_code = old;
    first_char = first;
    awaiting_first = fresh;
  }

  // The pixel count of a code's string when its chain is known to be sound:
  // entered since the last clear code from codes entered before it, so it runs
  // down through smaller codes to a pixel. 0 when it must be walked with checks.
  // Codes below the first free one count 1 (set up in SetUp).
  uint16_t KnownLength(uint16_t code, uint16_t next) const {
    return code < next ? length[code] : 0;
  }

  // A sound string into the row from `at`: its inline pixels in one copy
  // (which may run up to kInlinePixels - 1 bytes past the string), the rest
  // from the chain, last pixel first.
  void CopyString(uint16_t c, uint8_t* at) const {
    std::memcpy(at, strings[c].data(), kInlinePixels);
    uint16_t n = length[c];
    if (n <= kInlinePixels) return;
    uint8_t* out = at + n - 1;
    for (; n > kInlinePixels; --n) {
      *out-- = suffix[c];
      c = prefix[c];
    }
  }

  // The block as it would be had every entry gone into it when it was made;
  // nothing else looks at the block while the picture is decoded.
  void WriteBack() const {
    std::array<uint8_t, 2 * kTableEntries> prefix_bytes;
    for (uint16_t i = 0; i < kTableEntries; ++i) {
      prefix_bytes[2 * i] = static_cast<uint8_t>(prefix[i]);
      prefix_bytes[2 * i + 1] = static_cast<uint8_t>(prefix[i] >> 8);
    }
    platform::WriteMemBlock(Prefix(0), prefix_bytes.data(), prefix_bytes.size());
    platform::WriteMemBlock(Suffix(0), suffix.data(), suffix.size());
  }

  // The block as the heap left it, with the first 259 entries set up.
  void ReadTable() {
    std::array<uint8_t, 2 * kTableEntries> prefix_bytes;
    platform::ReadMemBlock(Prefix(0), prefix_bytes.data(), prefix_bytes.size());
    for (uint16_t i = 0; i < kTableEntries; ++i) {
      prefix[i] = static_cast<uint16_t>(prefix_bytes[2 * i] | (prefix_bytes[2 * i + 1] << 8));
    }
    platform::ReadMemBlock(Suffix(0), suffix.data(), suffix.size());
    for (uint16_t i = 0; i <= kFirstFreeCode; ++i) {
      suffix[i] = static_cast<uint8_t>(i);
      prefix[i] = 0;
    }
  }

  void SetUp() {
    block_len = 0;
    block_pos = 1;
    bit_byte = 0;
    bits_left = 0;
    cur_code = 0;
    ResetCodes(code_size, next_code, max_code);
    ReadTable();
    std::fill(length.begin(), length.begin() + kFirstFreeCode, uint16_t{1});
    for (uint16_t i = 0; i < kFirstFreeCode; ++i) strings[i][0] = static_cast<uint8_t>(i);
  }
};

// Pixel i of a row goes to plane i and 3 at byte i div 4 from the row's start.
void WriteRow(const uint8_t* pixels, uint16_t width, FarPtr out) {
  uint8_t mask = 1;
  OutW(kSequencer, static_cast<uint16_t>(kSeqMapMask | (1 << 8)));
  for (uint16_t i = 0; i < width; ++i) {
    WriteMem8(out, pixels[i]);
    mask = static_cast<uint8_t>(mask << 1);
    if (mask == 0x10) {
      ++out.ofs;
      mask = 1;
    }
    Out(kSequencerData, mask);
  }
}

// The CPU window onto video memory that the Graphics Controller's memory map
// (Miscellaneous register bits 2-3) opens, as linear addresses [start, end).
void VideoWindow(uint32_t& start, uint32_t& end) {
  Out(kGraphics, kGcMisc);
  switch ((platform::In(kGraphicsData) >> 2) & 3) {
    case 0:  // A000h-BFFFh, 128 KB
      start = 0xA0000;
      end = 0xC0000;
      break;
    case 1:  // A000h-AFFFh, 64 KB
      start = 0xA0000;
      end = 0xB0000;
      break;
    case 2:
      start = 0xB0000;
      end = 0xB8000;
      break;
    default:
      start = 0xB8000;
      end = 0xC0000;
      break;
  }
}

// Stored row r of an interlaced picture: passes every 8 rows from 0, every 8
// from 4, every 4 from 2, every 2 from 1.
struct InterlaceWalk {
  uint16_t height;
  uint16_t pass = 0;
  uint32_t y = 0;

  uint16_t Next() {
    static constexpr uint8_t kStart[4] = {0, 4, 2, 1};
    static constexpr uint8_t kStep[4] = {8, 8, 4, 2};
    const auto row = static_cast<uint16_t>(y);
    y += kStep[pass];
    while (pass < 3 && y >= height) {
      ++pass;
      y = kStart[pass];
    }
    return row;
  }
};

int32_t ColourTableBytes(uint8_t flags) { return 3 * (1 << ((flags & 7) + 1)); }

// Passes over the sub-blocks from p on; returns the position after the terminator.
int32_t SkipSubBlocks(int32_t p) {
  uint8_t size;
  do {
    SeekInput(p);
    size = ReadInputByte();
    p += size + 1;
  } while (size != 0);
  return p;
}

uint16_t ReadWord() {
  uint8_t bytes[2] = {0, 0};
  ReadInputBlock(bytes, 2);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

uint8_t LoadGif(const ShortString& Name, uint16_t Row, RgbPalette& Palette) {
  uint16_t result = kGifOk;
  bool table_allocated = false;
  Decoder decoder;
  int32_t image_pos = 0;
  int32_t data_pos = 0;

  OpenInput(Name);
  uint8_t text[3] = {0, 0, 0};
  ReadInputBlock(text, 3);
  if (text[0] != 'G' || text[1] != 'I' || text[2] != 'F') {
    result = kGifNotGif;
  } else {
    ReadInputBlock(text, 3);
    const bool known = text[0] == '8' && (text[1] == '7' || text[1] == '9') && text[2] == 'a';
    if (!known) result = kGifUnsupported;
  }
  bool found_image = false;
  if (result == kGifOk) {
    SeekInput(kScreenFlagsPos);
    const uint8_t flags = ReadInputByte();
    int32_t walk_pos = kGlobalTablePos;
    if ((flags & kColourTableFlag) != 0) walk_pos += ColourTableBytes(flags);
    SeekInput(walk_pos);
    while (InputError == 0) {
      const uint8_t byte = ReadInputByte();
      if (byte == kExtensionIntroducer) {
        const uint8_t label = ReadInputByte();
        int32_t p = 0;
        switch (label) {
          case kGraphicControlLabel:
            p = walk_pos + 7;
            break;
          case kCommentLabel:
            p = walk_pos + 2;
            break;
          case kPlainTextLabel:
            p = walk_pos + 15;
            break;
          case kApplicationLabel:
            p = walk_pos + 14;
            break;
          default:
            result = kGifUnsupported;
            break;
        }
        if (result != kGifOk) break;
        walk_pos = SkipSubBlocks(p);
      } else if (byte == kTrailer) {
        result = kGifNoPicture;
        break;
      } else if (byte == kImageSeparator) {
        image_pos = walk_pos;
        SeekInput(image_pos + 9);
        const uint8_t image_flags = ReadInputByte();
        data_pos = image_pos + 10;
        if ((image_flags & kColourTableFlag) != 0) data_pos += ColourTableBytes(image_flags);
        SeekInput(data_pos);
        const uint8_t code_size_byte = ReadInputByte();
        ++data_pos;
        found_image = true;
        if (code_size_byte != 8) {
          result = kGifUnsupported;
        } else {
          GetMem(decoder.table, kTableBytes);
          table_allocated = true;
          decoder.pending = 0;
        }
        break;
      } else {
        ++walk_pos;  // stray bytes between blocks are passed over
      }
    }
  }
  if (InputError != 0) result = kGifReadError;

  if (result == kGifOk && found_image) {
    const uint16_t width = ScreenState.LineWidth;
    SeekInput(image_pos + 5);
    const uint16_t picture_width = ReadWord();
    const uint16_t height = ReadWord();
    uint16_t colours = 0;
    uint8_t image_flags = 0;
    if (picture_width != width || width > kRowBufferSize) {
      result = kGifUnsupported;
    } else {
      image_flags = ReadInputByte();
      if ((image_flags & kColourTableFlag) != 0) {
        colours = static_cast<uint16_t>(1 << ((image_flags & 7) + 1));
      } else {
        SeekInput(kScreenFlagsPos);
        const uint8_t flags = ReadInputByte();
        if ((flags & kColourTableFlag) == 0) {
          result = kGifNoPicture;
        } else {
          colours = static_cast<uint16_t>(1 << ((flags & 7) + 1));
          SeekInput(kGlobalTablePos);
        }
      }
      if (result == kGifOk && colours != kColours) result = kGifUnsupported;
    }
    if (result == kGifOk) {
      ReadInputBlock(Palette.data(), sizeof(RgbPalette));
      for (RgbColor& c : Palette) {  // 8-bit components to the DAC's 6 bits
        c.Red = static_cast<uint8_t>(c.Red >> 2);
        c.Green = static_cast<uint8_t>(c.Green >> 2);
        c.Blue = static_cast<uint8_t>(c.Blue >> 2);
      }
      result = InputError != 0 ? kGifReadError : kGifOk;

      SeekInput(data_pos);
      decoder.SetUp();
      const auto segment =
          static_cast<uint16_t>(0xA000 + ((static_cast<uint32_t>(Row) * width) >> 6));
      const uint32_t base = static_cast<uint32_t>(segment) << 4;
      const uint16_t row_step = static_cast<uint16_t>(width / 4);
      const uint16_t row_bytes = static_cast<uint16_t>((width + 3) / 4);
      uint32_t video_start = 0;
      uint32_t video_end = 0;
      VideoWindow(video_start, video_end);
      const bool interlaced = (image_flags & kInterlaceFlag) != 0;
      InterlaceWalk walk{height};
      for (uint16_t r = 0; r < height; ++r) {
        decoder.DecodeRow(width);
        const uint16_t y = interlaced ? walk.Next() : r;
        // A row that would leave the window is decoded and dropped, never
        // written over the memory that lies beyond it.
        const uint32_t at = base + static_cast<uint32_t>(y) * row_step;
        if (at < video_start || at + row_bytes > video_end) continue;
        WriteRow(decoder.Row(), width,
                 FarPtr{static_cast<uint16_t>(at >> 4), static_cast<uint16_t>(at & 15)});
      }
      decoder.WriteBack();
      if (decoder.bad_code) result = kGifNoPicture;
    }
  }

  if (table_allocated) FreeMem(decoder.table, kTableBytes);
  CloseInput();
  return static_cast<uint8_t>(result);
}
