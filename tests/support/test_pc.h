// The emulated PC the platform and toolkit tests start: a platform::Pc built
// from a few named options, the toolkit started on it as a program starts it,
// and side-effect-free readers of what the adapter holds.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "platform/vga/scanout.h"

namespace support {

struct TestPcOptions {
  std::string_view adapter = platform::vga::kDefaultAdapter;  // an adapter profile's name
  bool mouse = true;                                          // the mouse driver on int 33h
  std::filesystem::path current_directory = ".";              // where DOS opens files
  uint32_t heap_kb = 0;                                       // 0: all conventional memory
  bool mirror_stdout = false;  // console text also to the host's stdout
  platform::TimeOfDay boot = {};
  // The toolkit unit globals put back to their program-start values, then
  // InitColorIo and InitModes, as every program runs them first.
  bool toolkit = false;
  // Then InitUnchained: the unchained 320x200 mode (needs `toolkit`).
  bool unchained = false;
  // A BIOS mode set through int 10h before anything else runs.
  std::optional<uint8_t> bios_mode = std::nullopt;
};

// The toolkit units' globals as a loaded program finds them: they outlive a
// PC, so a test that starts a new one puts them back first.
void ResetToolkitUnits();

class TestPc {
 public:
  explicit TestPc(const TestPcOptions& options = {});
  TestPc(const TestPc&) = delete;
  TestPc& operator=(const TestPc&) = delete;

  platform::Pc& pc() const { return *pc_; }
  platform::Machine& machine() const { return pc_->machine(); }
  platform::vga::Vga& vga() const { return pc_->vga(); }
  const platform::vga::VgaState& state() const { return pc_->vga().state(); }

  // Registers as the adapter decoded them.
  uint8_t Seq(int index) const { return state().seq[index]; }
  uint8_t Gc(int index) const { return state().gc[index]; }
  uint8_t Crtc(int index) const { return state().crtc[index]; }
  // The 10-bit vertical values, overflow bits included.
  uint16_t VerticalTotal() const;
  uint16_t RetraceStart() const;
  uint16_t DisplayEnd() const;
  uint16_t BlankStart() const;
  uint16_t StartAddress() const;

  uint8_t PlaneByte(int plane, uint32_t offset) const;
  // Pixel (x, y) of an unchained picture whose rows are `line_width` pixels and
  // which starts `base` bytes into each plane.
  uint8_t UnchainedPixel(int x, int y, uint32_t base, int line_width) const;

  // Pixel (x, y) of the toolkit's active page (ScreenState).
  uint8_t ActivePixel(int x, int y) const;

  // DAC entry `entry`, component 0 red, 1 green, 2 blue (6-bit values).
  uint8_t Dac(int entry, int component) const { return state().dac[3 * entry + component]; }
  std::array<uint8_t, 768> DacEntries() const { return state().dac; }

  // The frame scan-out makes of the registers and memory now.
  platform::vga::Frame Render() const;
  // `length` characters of row `row` of page 0 of the 80-column text mode.
  std::string TextRow(int row, int length) const;

 private:
  std::unique_ptr<platform::Pc> pc_;
};

}  // namespace support
