#include "toolkit/colorio.h"

#include "platform/core/bus.h"
#include "toolkit/vga_ports.h"

using platform::In;
using platform::Intr;
using platform::Out;
using platform::Registers;

void InitColorIo() {
  Registers r;
  r.ax = 0x1A00;  // read display combination code
  Intr(0x10, r);
  if (r.al() != 0x1A) return;  // not a VGA or MCGA BIOS
  // Miscellaneous Output bit 0: I/O address select, colour addresses.
  Out(vga_port::kMiscWrite, static_cast<uint8_t>(In(vga_port::kMiscRead) | 0x01));
}
