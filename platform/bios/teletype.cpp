// Text services: cursor shape and position, active page, window scrolling,
// character reads and writes and teletype output. They work on the text
// modes; in graphics modes only the cursor position moves.
#include <algorithm>

#include "platform/bios/bios_data.h"
#include "platform/bios/video_bios.h"
#include "platform/core/bus.h"

namespace platform::bios {
namespace {

constexpr uint8_t kBel = 0x07, kBs = 0x08, kLf = 0x0A, kCr = 0x0D;
constexpr uint8_t kCursorOff = 0x20;  // CRTC 0Ah bit 5

struct Cursor {
  uint8_t col, row;
};

Cursor GetCursor(Machine& m, uint8_t page) {
  const uint16_t v = Bda16(m, static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7)));
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

void PutCursor(Machine& m, uint8_t page, Cursor c) {
  SetBda16(m, static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7)),
           static_cast<uint16_t>(c.col | (c.row << 8)));
}

}  // namespace

void VideoBios::WriteCrtc(uint8_t index, uint8_t value) {
  const uint16_t port = Bda16(machine_, kBdaCrtcPort);
  Out(port, index);
  Out(static_cast<uint16_t>(port + 1), value);
}

FarPtr VideoBios::CellAddress(uint8_t page, uint8_t row, uint8_t col) const {
  const uint32_t cell = static_cast<uint32_t>(row) * mode_.columns + col;
  return FarPtr{mode_.segment, static_cast<uint16_t>(page * mode_.regen_size + cell * 2)};
}

void VideoBios::UpdateHardwareCursor() {
  if (!mode_.text) return;
  const uint8_t page = Bda8(machine_, kBdaActivePage);
  const Cursor c = GetCursor(machine_, page);
  // The CRTC counts character cells (words) from the start of video memory.
  const uint16_t pos =
      static_cast<uint16_t>(Bda16(machine_, kBdaPageStart) / 2 + c.row * mode_.columns + c.col);
  WriteCrtc(0x0E, static_cast<uint8_t>(pos >> 8));
  WriteCrtc(0x0F, static_cast<uint8_t>(pos));
}

void VideoBios::SetCursorShape(Registers& r) {
  SetBda8(machine_, kBdaCursorStart, r.ch());
  SetBda8(machine_, kBdaCursorEnd, r.cl());
  if (!mode_.text) return;
  if ((r.ch() & 0x60) == 0x20) {  // the CGA's "no cursor"
    WriteCrtc(0x0A, kCursorOff);
    return;
  }
  int start = r.ch() & 0x1F, end = r.cl() & 0x1F;
  const int h = mode_.char_height;
  // Cursor emulation: shapes given for the 8-line CGA cell scale to the cell in use.
  if (h > 8 && start <= 7 && end <= 7) {
    if (end == 7 && start >= 4) {
      start = h - 3, end = h - 2;  // underline, as 0607h gives 0D0Eh
    } else {
      end = end == 7 ? h - 1 : end * h / 8;
      start = start * h / 8;
    }
  }
  WriteCrtc(0x0A, static_cast<uint8_t>(start));
  WriteCrtc(0x0B, static_cast<uint8_t>(end));
}

void VideoBios::SetCursorPos(Registers& r) {
  const uint8_t page = r.bh() & 7;
  PutCursor(machine_, page, {r.dl(), r.dh()});
  if (page == Bda8(machine_, kBdaActivePage)) UpdateHardwareCursor();
}

void VideoBios::GetCursorPos(Registers& r) {
  const Cursor c = GetCursor(machine_, r.bh());
  r.set_dh(c.row);
  r.set_dl(c.col);
  r.set_ch(Bda8(machine_, kBdaCursorStart));
  r.set_cl(Bda8(machine_, kBdaCursorEnd));
}

void VideoBios::SelectPage(Registers& r) {
  const uint8_t page = r.al();
  if (page >= mode_.pages) return;
  const uint16_t start = static_cast<uint16_t>(page * mode_.regen_size);
  SetBda8(machine_, kBdaActivePage, page);
  SetBda16(machine_, kBdaPageStart, start);
  // Text modes address the CRTC in words; the planar modes in bytes.
  const uint16_t crtc_start = mode_.text ? start / 2 : start;
  WriteCrtc(0x0C, static_cast<uint8_t>(crtc_start >> 8));
  WriteCrtc(0x0D, static_cast<uint8_t>(crtc_start));
  UpdateHardwareCursor();
}

void VideoBios::ScrollWindow(uint8_t page, int lines, uint8_t attr, uint8_t top, uint8_t left,
                             uint8_t bottom, uint8_t right, bool up) {
  bottom = std::min<uint8_t>(bottom, Bda8(machine_, kBdaRowsMinus1));
  right = std::min<uint8_t>(right, static_cast<uint8_t>(mode_.columns - 1));
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;  // 0: clear the window
  const uint16_t blank = static_cast<uint16_t>(0x20 | (attr << 8));
  for (int i = 0; i < height; ++i) {
    // Rows move towards the scroll direction; the freed rows are blanked.
    const int row = up ? top + i : bottom - i;
    const int from = up ? row + lines : row - lines;
    const bool inside = up ? from <= bottom : from >= top;
    for (int col = left; col <= right; ++col) {
      const FarPtr to = CellAddress(page, static_cast<uint8_t>(row), static_cast<uint8_t>(col));
      if (inside) {
        WriteMem16(to, ReadMem16(CellAddress(page, static_cast<uint8_t>(from),
                                             static_cast<uint8_t>(col))));
      } else {
        WriteMem16(to, blank);
      }
    }
  }
}

void VideoBios::Scroll(Registers& r, bool up) {
  if (!mode_.text) return;
  ScrollWindow(Bda8(machine_, kBdaActivePage), r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl(), up);
}

void VideoBios::ReadCharAttr(Registers& r) {
  if (!mode_.text) return;
  const uint8_t page = r.bh() & 7;
  const Cursor c = GetCursor(machine_, page);
  r.ax = ReadMem16(CellAddress(page, c.row, c.col));
}

void VideoBios::WriteChars(Registers& r, bool with_attr) {
  if (!mode_.text) return;
  const uint8_t page = r.bh() & 7;
  const Cursor c = GetCursor(machine_, page);
  const uint32_t cells =
      static_cast<uint32_t>(mode_.columns) * (Bda8(machine_, kBdaRowsMinus1) + 1);
  uint32_t at = static_cast<uint32_t>(c.row) * mode_.columns + c.col;
  // The run continues over line ends and stops at the end of the page.
  for (uint32_t n = 0; n < r.cx && at < cells; ++n, ++at) {
    const FarPtr cell = CellAddress(page, static_cast<uint8_t>(at / mode_.columns),
                                    static_cast<uint8_t>(at % mode_.columns));
    WriteMem8(cell, r.al());
    if (with_attr) WriteMem8(cell + 1, r.bl());
  }
}

void VideoBios::Teletype(Registers& r) {
  const uint8_t page = Bda8(machine_, kBdaActivePage);
  const uint8_t last_row = Bda8(machine_, kBdaRowsMinus1);
  Cursor c = GetCursor(machine_, page);
  switch (r.al()) {
    case kBel:
      return;  // no speaker here
    case kBs:
      if (c.col > 0) --c.col;
      break;
    case kCr:
      c.col = 0;
      break;
    case kLf:
      ++c.row;
      break;
    default:
      if (mode_.text) WriteMem8(CellAddress(page, c.row, c.col), r.al());
      if (++c.col >= mode_.columns) {
        c.col = 0;
        ++c.row;
      }
      break;
  }
  if (c.row > last_row) {
    c.row = last_row;
    if (mode_.text) {
      // The new line takes the attribute of the cell under the cursor.
      const uint8_t attr = ReadMem8(CellAddress(page, c.row, c.col) + 1);
      ScrollWindow(page, 1, attr, 0, 0, last_row, static_cast<uint8_t>(mode_.columns - 1), true);
    }
  }
  PutCursor(machine_, page, c);
  UpdateHardwareCursor();
}

}  // namespace platform::bios
