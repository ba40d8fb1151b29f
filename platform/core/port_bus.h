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

// Planar drawing writes one register before every pixel (the VGA's Map Mask).
// While the device's index selects it, the device lends the bus the register
// itself: a write stores value & bits there, with no call into the device.
struct RegisterLane {
  static constexpr uint32_t kNoPort = 0x10000;
  uint32_t port = kNoPort;  // past every port: no lane
  uint8_t bits = 0;
  uint8_t* reg = nullptr;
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
    if (!WriteLane(port, value)) WriteDevice(port, value);
  }
  // The lent register, when the port is the lane's; false otherwise.
  bool WriteLane(uint16_t port, uint8_t value) const {
    if (port != lane_.port) return false;
    *lane_.reg = static_cast<uint8_t>(value & lane_.bits);
    return true;
  }
  void WriteDevice(uint16_t port, uint8_t value) const {
    const PortDevice& d = devices_[route_[port]];
    if (d.write) d.write(d.device, port, value);
  }

  // Only the device the lane's port is routed to may open or close it; routing
  // the port anew closes it.
  void SetLane(const void* device, const RegisterLane& lane);
  void CloseLane(const void* device);
  bool HasLane(uint16_t port) const { return lane_.port == port; }

 private:
  std::vector<uint8_t> route_;  // port -> index into devices_, 0 = nothing there
  std::vector<PortDevice> devices_;
  RegisterLane lane_;
};

}  // namespace platform
