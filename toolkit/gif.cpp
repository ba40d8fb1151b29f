#include "toolkit/gif.h"

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "toolkit/gif_input.h"
#include "toolkit/gif_lzw.h"
#include "toolkit/modes.h"
#include "toolkit/vga_ports.h"

using platform::FarPtr;
using platform::Out;
using platform::OutW;
using platform::WriteMem8;
using platform::runtime::FreeMem;
using platform::runtime::GetMem;
using platform::runtime::ShortString;
using namespace vga_port;
using gif_input::Fault;

GifLoadReport GifReport;

namespace {

// Block introducers.
constexpr uint8_t kExtensionIntroducer = 0x21;  // '!'
constexpr uint8_t kImageSeparator = 0x2C;       // ','
constexpr uint8_t kTrailer = 0x3B;              // ';'

// Extension labels, and how far from an extension's introducer its first data
// sub-block lies: past the introducer and the label, and past the fixed block
// (its size byte and its bytes) of the extensions that have one.
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr int32_t kExtensionHeaderBytes = 2;
constexpr int32_t kGraphicControlSkip = kExtensionHeaderBytes + 1 + 4;  // to its terminator
constexpr int32_t kCommentSkip = kExtensionHeaderBytes;
constexpr int32_t kPlainTextSkip = kExtensionHeaderBytes + 1 + 12;
constexpr int32_t kApplicationSkip = kExtensionHeaderBytes + 1 + 11;

// The header and the logical screen descriptor, from the start of the file.
constexpr uint8_t kSignatureBytes = 3;  // "GIF", then the version "87a" or "89a"
constexpr int32_t kScreenFlagsPos = 10;
constexpr int32_t kGlobalTablePos = 13;

// The image descriptor, from its separator.
constexpr int32_t kImageWidthOffset = 5;  // then the height
constexpr int32_t kImageFlagsOffset = 9;
constexpr int32_t kImageTableOffset = 10;  // the local colour table, or the LZW code size

// Packed flags of either descriptor.
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kInterlaceFlag = 0x40;  // image rows stored in four passes
constexpr uint8_t kTableSizeBits = 0x07;  // 2^(n + 1) entries

constexpr uint16_t kColours = 256;
constexpr uint8_t kPixelCodeSize = 8;  // the only LZW minimum code size taken

uint16_t ColourTableEntries(uint8_t flags) {
  return static_cast<uint16_t>(1u << ((flags & kTableSizeBits) + 1));
}
int32_t ColourTableBytes(uint8_t flags) { return 3 * ColourTableEntries(flags); }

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

// Decodes Height rows and writes each into video memory from screen Row on;
// kGifNoPicture when a code in the data was bad. short_row tells whether a
// row lacked pixels when its decoding stopped.
uint8_t DrawPicture(gif_lzw::Decoder& decoder, uint16_t Row, uint16_t height, bool interlaced,
                    bool& short_row) {
  uint8_t result = kGifOk;
  const uint16_t width = ScreenState.LineWidth;
  const auto segment = static_cast<uint16_t>(0xA000 + ((static_cast<uint32_t>(Row) * width) >> 6));
  const uint32_t base = static_cast<uint32_t>(segment) << 4;
  const uint16_t row_step = static_cast<uint16_t>(width / 4);
  const uint16_t row_bytes = static_cast<uint16_t>((width + 3) / 4);
  uint32_t video_start = 0;
  uint32_t video_end = 0;
  VideoWindow(video_start, video_end);
  InterlaceWalk walk{height};
  for (uint16_t r = 0; r < height; ++r) {
    const gif_lzw::RowResult decoded = decoder.DecodeRow(width);
    if (decoded.end == gif_lzw::RowEnd::kBadCode) result = kGifNoPicture;
    if (decoded.pixels < width) short_row = true;
    const uint16_t y = interlaced ? walk.Next() : r;
    // A row that would leave the window is decoded and dropped, never
    // written over the memory that lies beyond it.
    const uint32_t at = base + static_cast<uint32_t>(y) * row_step;
    if (at < video_start || at + row_bytes > video_end) continue;
    WriteRow(decoder.Row(), width,
             FarPtr{static_cast<uint16_t>(at >> 4), static_cast<uint16_t>(at & 15)});
  }
  return result;
}

// The cause of InputError (or of a block refused at the end) as the load's problem.
GifProblem InputProblem() {
  switch (gif_input::failure) {
    case Fault::kOpenFailed:
      return GifProblem::OpenFailed;
    case Fault::kNoBuffer:
      return GifProblem::NoBuffer;
    case Fault::kEmptyFile:
      return GifProblem::EmptyFile;
    case Fault::kReadFailed:
      return GifProblem::ReadFailed;
    case Fault::kEndOfFile:
      return GifProblem::EndsEarly;
    case Fault::kNone:
      break;
  }
  return GifProblem::None;
}

// A refusal whose fields may not have been delivered: the input's cause wins.
void Refuse(GifProblem problem) {
  const GifProblem input = InputProblem();
  GifReport.Problem = input != GifProblem::None ? input : problem;
  GifReport.DosError = gif_input::dos_error;
}

}  // namespace

uint8_t LoadGif(const ShortString& Name, uint16_t Row, RgbPalette& Palette) {
  uint16_t result = kGifOk;
  bool table_allocated = false;
  gif_lzw::Decoder decoder;
  int32_t image_pos = 0;
  int32_t data_pos = 0;

  GifReport = GifLoadReport{};
  GifReport.LineWidth = ScreenState.LineWidth;

  // Stage 1: the header and the blocks up to the first image descriptor.
  OpenInput(Name);
  uint8_t text[kSignatureBytes] = {0, 0, 0};
  ReadInputBlock(text, kSignatureBytes);
  if (text[0] != 'G' || text[1] != 'I' || text[2] != 'F') {
    result = kGifNotGif;
    Refuse(GifProblem::NotGif);
  } else {
    ReadInputBlock(text, kSignatureBytes);
    const bool known = text[0] == '8' && (text[1] == '7' || text[1] == '9') && text[2] == 'a';
    if (!known) {
      result = kGifUnsupported;
      for (int i = 0; i < kSignatureBytes; ++i) GifReport.Version[i] = static_cast<char>(text[i]);
      Refuse(GifProblem::Version);
    }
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
            p = walk_pos + kGraphicControlSkip;
            break;
          case kCommentLabel:
            p = walk_pos + kCommentSkip;
            break;
          case kPlainTextLabel:
            p = walk_pos + kPlainTextSkip;
            break;
          case kApplicationLabel:
            p = walk_pos + kApplicationSkip;
            break;
          default:
            result = kGifUnsupported;
            GifReport.Label = label;
            Refuse(GifProblem::Extension);
            break;
        }
        if (result != kGifOk) break;
        walk_pos = SkipSubBlocks(p);
      } else if (byte == kTrailer) {
        result = kGifNoPicture;
        GifReport.Problem = GifProblem::NoImage;
        break;
      } else if (byte == kImageSeparator) {
        image_pos = walk_pos;
        SeekInput(image_pos + kImageFlagsOffset);
        const uint8_t image_flags = ReadInputByte();
        data_pos = image_pos + kImageTableOffset;
        if ((image_flags & kColourTableFlag) != 0) data_pos += ColourTableBytes(image_flags);
        SeekInput(data_pos);
        const uint8_t code_size_byte = ReadInputByte();
        ++data_pos;
        found_image = true;
        if (code_size_byte != kPixelCodeSize) {
          result = kGifUnsupported;
          GifReport.CodeSize = code_size_byte;
          Refuse(GifProblem::CodeSize);
        } else {
          GetMem(decoder.table, kLzwTableBytes);
          table_allocated = true;
          decoder.pending = 0;
        }
        break;
      } else {
        ++walk_pos;  // stray bytes between blocks are passed over
      }
    }
  }
  if (InputError != 0) {
    result = kGifReadError;
    // A trailer read as the file's last byte still means no picture.
    if (GifReport.Problem != GifProblem::NoImage) Refuse(GifProblem::EndsEarly);
  }

  // Stage 2: the picture's size and colours; stage 3: the picture.
  if (result == kGifOk && found_image) {
    const uint16_t width = ScreenState.LineWidth;
    SeekInput(image_pos + kImageWidthOffset);
    const uint16_t picture_width = ReadWord();
    const uint16_t height = ReadWord();
    GifReport.Width = picture_width;
    GifReport.Height = height;
    uint16_t colours = 0;
    uint8_t image_flags = 0;
    if (picture_width != width || width > kRowBufferSize) {
      result = kGifUnsupported;
      Refuse(GifProblem::Width);
    } else {
      image_flags = ReadInputByte();
      if ((image_flags & kColourTableFlag) != 0) {
        colours = ColourTableEntries(image_flags);
      } else {
        SeekInput(kScreenFlagsPos);
        const uint8_t flags = ReadInputByte();
        if ((flags & kColourTableFlag) == 0) {
          result = kGifNoPicture;
          GifReport.Problem = GifProblem::NoColourTable;
        } else {
          colours = ColourTableEntries(flags);
          SeekInput(kGlobalTablePos);
        }
      }
      GifReport.Colours = colours;
      if (result == kGifOk && colours != kColours) {
        result = kGifUnsupported;
        GifReport.Problem = GifProblem::Colours;
      }
    }
    if (result == kGifOk) {
      ReadInputBlock(Palette.data(), sizeof(RgbPalette));
      for (RgbColor& c : Palette) {  // 8-bit components to the DAC's 6 bits
        c.Red = static_cast<uint8_t>(c.Red >> 2);
        c.Green = static_cast<uint8_t>(c.Green >> 2);
        c.Blue = static_cast<uint8_t>(c.Blue >> 2);
      }
      result = InputError != 0 ? kGifReadError : kGifOk;
      if (result != kGifOk) Refuse(GifProblem::EndsEarly);

      SeekInput(data_pos);
      decoder.SetUp();
      bool short_row = false;
      const uint8_t drawn =
          DrawPicture(decoder, Row, height, (image_flags & kInterlaceFlag) != 0, short_row);
      decoder.WriteBack();
      if (drawn != kGifOk) {
        result = drawn;
        GifReport.Problem = GifProblem::BadData;
      }
      GifReport.DataEnded = short_row && gif_input::failure != Fault::kNone;
      if (GifReport.DataEnded && GifReport.Problem == GifProblem::None) {
        GifReport.DosError = gif_input::dos_error;
      }
    }
  }

  if (table_allocated) FreeMem(decoder.table, kLzwTableBytes);
  CloseInput();
  return static_cast<uint8_t>(result);
}

namespace {

// A byte as two hex digits and an "h", as DOS programmers write them.
ShortString HexByte(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  ShortString text;
  text += kDigits[value >> 4];
  text += kDigits[value & 15];
  text += 'h';
  return text;
}

}  // namespace

ShortString DosOpenErrorText(uint16_t DosError) {
  switch (DosError) {
    case 2:
      return "no such file";
    case 3:
      return "no such folder";
    case 4:
      return "too many files open";
    case 5:
      return "access denied";
    default:
      return ShortString("cannot be opened (DOS error ") +
             platform::runtime::DecimalText(DosError) + ")";
  }
}

ShortString GifProblemText(const GifLoadReport& Report) {
  using platform::runtime::DecimalText;
  switch (Report.Problem) {
    case GifProblem::None:
      break;
    case GifProblem::OpenFailed:
      return DosOpenErrorText(Report.DosError);
    case GifProblem::NoBuffer:
      return "not enough memory to read it";
    case GifProblem::EmptyFile:
      return "the file is empty";
    case GifProblem::ReadFailed:
      return ShortString("cannot be read (DOS error ") + DecimalText(Report.DosError) + ")";
    case GifProblem::EndsEarly:
      return "the file ends early";
    case GifProblem::NotGif:
      return "not a GIF picture";
    case GifProblem::Version: {
      ShortString text = "GIF version ";
      for (const char c : Report.Version) text += c >= ' ' && c <= '~' ? c : '?';
      return text;
    }
    case GifProblem::Extension:
      return ShortString("unknown extension block ") + HexByte(Report.Label);
    case GifProblem::NoImage:
      return "no picture in the file";
    case GifProblem::CodeSize:
      return ShortString("LZW code size ") + DecimalText(Report.CodeSize) + ", the loader takes 8";
    case GifProblem::Width:
      if (Report.LineWidth > kRowBufferSize) {
        return ShortString("the mode's line of ") + DecimalText(Report.LineWidth) +
               " pixels is too wide";
      }
      return DecimalText(Report.Width) + " pixels wide, the mode's line is " +
             DecimalText(Report.LineWidth);
    case GifProblem::NoColourTable:
      return "no colour table";
    case GifProblem::Colours:
      return DecimalText(Report.Colours) + " colours, the loader takes 256";
    case GifProblem::BadData:
      return "damaged picture data";
  }
  return "";
}
