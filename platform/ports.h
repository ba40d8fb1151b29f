// The I/O port space: each port is routed to at most one device. Ports no
// device claims read FFh and ignore writes, as on an ISA bus.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct PortDevice {
  void* device = nullptr;
  uint8_t (*read)(void* device, uint16_t port) = nullptr;
  void (*write)(void* device, uint16_t port, uint8_t value) = nullptr;
};

class PortBus {
 public:
  PortBus();

  // Routes ports first..last (inclusive) to the device.
  void Map(uint16_t first, uint16_t last, const PortDevice& device);
  void Unmap(uint16_t first, uint16_t last);
  // The device a port is routed to now (an empty one when nothing claims it),
  // so that a test can put a recorder in front of it.
  const PortDevice& DeviceAt(uint16_t port) const { return devices_[route_[port]]; }

  uint8_t Read(uint16_t port) const {
    const PortDevice& d = devices_[route_[port]];
    return d.read ? d.read(d.device, port) : 0xFF;
  }
  void Write(uint16_t port, uint8_t value) const {
    const PortDevice& d = devices_[route_[port]];
    if (d.write) d.write(d.device, port, value);
  }

 private:
  std::vector<uint8_t> route_;  // port -> index into devices_, 0 = nothing there
  std::vector<PortDevice> devices_;
};

}  // namespace platform
