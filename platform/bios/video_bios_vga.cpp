// The video BIOS on the emulated VGA adapter.
#include "platform/bios/video_bios.h"
#include "platform/vga/vga.h"

namespace platform::bios {

VideoBios::VideoBios(Machine& machine, vga::Vga& vga)
    : VideoBios(machine, vga.profile(),
                VideoMemory{[&vga] { vga.ClearMemory(); },
                            [&vga](int plane, uint32_t offset, std::span<const uint8_t> bytes) {
                              vga.LoadPlane(plane, offset, bytes);
                            }}) {}

}  // namespace platform::bios
