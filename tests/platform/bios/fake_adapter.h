// A stand-in for the VGA adapter in BIOS tests: the register files behind
// their index/data ports (with the CRTC protect bit and the attribute
// flip-flop), the DAC, a flat video window, and the bulk memory operations
// the BIOS asks for. Every port write is recorded in order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/bios/video_bios.h"
#include "platform/core/machine.h"

namespace platform::bios::testing {

class FakeAdapter {
 public:
  explicit FakeAdapter(Machine& m) {
    m.ports().Map(0x3B0, 0x3DF, PortDevice{this, &ReadPort, &WritePort});
    m.memory().ConnectVideo(VideoMemoryPort{this, &ReadMem, &WriteMem, nullptr});
  }

  VideoBios::VideoMemory memory() {
    return {[this] {
              ++clears;
              window.fill(0);
              planes = {};
            },
            [this](int plane, uint32_t offset, std::span<const uint8_t> bytes) {
              ++loads;
              for (size_t i = 0; i < bytes.size() && offset + i < planes[plane].size(); ++i) {
                planes[plane][offset + i] = bytes[i];
                // Planes 0 and 1 are the even and odd bytes of text memory.
                if (plane < 2 && offset + i < 0x4000) {
                  window[0x10000 + 2 * (offset + i) + plane] = bytes[i];
                  window[0x18000 + 2 * (offset + i) + plane] = bytes[i];
                }
              }
            }};
  }

  struct Write {
    uint16_t port;
    uint8_t value;
  };
  std::vector<Write> writes;
  uint8_t misc = 0;
  uint8_t seq_index = 0, gc_index = 0, crtc_index = 0, attr_index = 0;
  bool attr_data = false;
  std::array<uint8_t, 16> seq{};  // 00h-04h and the SuperVGA's 0Eh, 0Fh
  std::array<uint8_t, 9> gc{};
  std::array<uint8_t, 25> crtc{};
  std::array<uint8_t, 21> attr{};
  std::array<uint8_t, 768> dac{};
  uint8_t dac_mask = 0;
  int dac_write = 0, dac_read = 0;
  std::array<uint8_t, 0x20000> window{};  // A0000h-BFFFFh, flat
  std::array<std::array<uint8_t, 0x10000>, 4> planes{};
  int clears = 0, loads = 0;

 private:
  static uint8_t ReadPort(void* d, uint16_t port) {
    return static_cast<FakeAdapter*>(d)->Read(port);
  }
  static void WritePort(void* d, uint16_t port, uint8_t v) {
    static_cast<FakeAdapter*>(d)->WriteReg(port, v);
  }
  static uint8_t ReadMem(void* d, uint32_t linear) {
    return static_cast<FakeAdapter*>(d)->window[linear - 0xA0000];
  }
  static void WriteMem(void* d, uint32_t linear, uint8_t v) {
    static_cast<FakeAdapter*>(d)->window[linear - 0xA0000] = v;
  }

  uint8_t Read(uint16_t port) {
    switch (port) {
      case 0x3C1:
        return attr[attr_index & 0x1F];
      case 0x3C5:
        return seq[seq_index & 0x0F];
      case 0x3C6:
        return dac_mask;
      case 0x3C9: {
        const uint8_t v = dac[dac_read % 768];
        dac_read = (dac_read + 1) % 768;
        return v;
      }
      case 0x3CC:
        return misc;
      case 0x3CF:
        return gc[gc_index % 9];
      case 0x3B5:
      case 0x3D5:
        return crtc[crtc_index % 25];
      case 0x3BA:
      case 0x3DA:
        attr_data = false;
        return 0;
      default:
        return 0xFF;
    }
  }

  void WriteReg(uint16_t port, uint8_t v) {
    writes.push_back({port, v});
    switch (port) {
      case 0x3C0:
        if (attr_data) {
          if ((attr_index & 0x1F) < 21) attr[attr_index & 0x1F] = v;
        } else {
          attr_index = v;
        }
        attr_data = !attr_data;
        break;
      case 0x3C2:
        misc = v;
        break;
      case 0x3C4:
        seq_index = v;
        break;
      case 0x3C5:
        seq[seq_index & 0x0F] = v;
        break;
      case 0x3C6:
        dac_mask = v;
        break;
      case 0x3C7:
        dac_read = v * 3;
        break;
      case 0x3C8:
        dac_write = v * 3;
        break;
      case 0x3C9:
        dac[dac_write % 768] = v;
        dac_write = (dac_write + 1) % 768;
        break;
      case 0x3CE:
        gc_index = v;
        break;
      case 0x3CF:
        gc[gc_index % 9] = v;
        break;
      case 0x3B4:
      case 0x3D4:
        crtc_index = v;
        break;
      case 0x3B5:
      case 0x3D5: {
        const uint8_t i = crtc_index % 25;
        if (i <= 7 && (crtc[0x11] & 0x80) && !(i == 7)) break;  // locked
        if (i == 7 && (crtc[0x11] & 0x80)) {
          crtc[7] = static_cast<uint8_t>((crtc[7] & ~0x10) | (v & 0x10));  // only line compare
          break;
        }
        crtc[i] = v;
        break;
      }
      default:
        break;
    }
  }
};

}  // namespace platform::bios::testing
