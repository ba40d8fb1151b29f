#include "platform/runtime/console.h"

#include <cstdio>

#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

// BIOS data area byte 0462h: the page on display, where DOS's console writes.
constexpr FarPtr kActivePage = bios::Bda(bios::kBdaActivePage);
// Foreground colour the teletype uses in graphics modes.
constexpr uint8_t kTeletypeColour = 0x07;

void Teletype(char c) {
  Registers regs;
  regs.set_ah(0x0E);
  regs.set_al(static_cast<uint8_t>(c));
  regs.set_bh(ReadMem8(kActivePage));
  regs.set_bl(kTeletypeColour);
  Intr(0x10, regs);
}

void Mirror(std::string_view text) {
  if (!Runtime::Current().settings().mirror_stdout) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void Write(std::string_view text) {
  for (const char c : text) Teletype(c);
  Mirror(text);
}

void Write(const char* text) { Write(std::string_view(text)); }
void Write(const ShortString& text) { Write(text.view()); }
void Write(char c) { Write(std::string_view(&c, 1)); }
void WriteNumber(int64_t value) { Write(DecimalText(value)); }

void WriteLn() {
  Teletype('\r');
  Teletype('\n');
  Mirror("\n");
}

}  // namespace platform::runtime
