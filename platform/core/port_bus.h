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

// A device may lend the bus one register behind one of its ports, for a
// register a program writes in an inner loop: while lent, a write to the port
// stores value & bits into it, with no call into the device.
struct DirectRegister {
  static constexpr uint32_t kNoPort = 0x10000;
  uint32_t port = kNoPort;  // past every port: none lent
  uint8_t bits = 0;
  uint8_t* reg = nullptr;
};

// A device may also lend the bus the answer of one port, for a port a program
// polls: until the machine's time `until` (ns), a read of the port is `value`,
// with no call into the device. The device takes it back whenever anything the
// answer depends on may change.
struct DirectReading {
  uint32_t port = DirectRegister::kNoPort;  // none lent
  uint8_t value = 0;
  uint64_t until = 0;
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
    if (!WriteDirect(port, value)) WriteDevice(port, value);
  }
  // The lent answer, when the port is the one lent and it still holds at `now`.
  bool ReadDirect(uint16_t port, uint64_t now, uint8_t& value) const {
    if (port != reading_.port || now >= reading_.until) return false;
    value = reading_.value;
    return true;
  }
  // Until when the port's lent answer holds; 0 when the port has none.
  uint64_t LentUntil(uint16_t port) const { return port == reading_.port ? reading_.until : 0; }
  // The lent register, when the port is the one lent; false otherwise.
  bool WriteDirect(uint16_t port, uint8_t value) const {
    if (port != direct_.port) return false;
    *direct_.reg = static_cast<uint8_t>(value & direct_.bits);
    return true;
  }
  void WriteDevice(uint16_t port, uint8_t value) const {
    const PortDevice& d = devices_[route_[port]];
    if (d.write) d.write(d.device, port, value);
  }

  // Only the device the port is routed to may lend a register there or take it
  // back; routing the port anew takes it back.
  void LendRegister(const void* device, const DirectRegister& reg);
  void TakeBackRegister(const void* device);
  bool HasDirectRegister(uint16_t port) const { return direct_.port == port; }
  // Likewise for a lent answer.
  void LendReading(const void* device, const DirectReading& reading);
  void TakeBackReading(const void* device);

 private:
  // Whether the port (kNoPort for none) is routed to the device now.
  bool RoutedTo(uint32_t port, const void* device) const;

  std::vector<uint8_t> route_;  // port -> index into devices_, 0 = nothing there
  std::vector<PortDevice> devices_;
  DirectRegister direct_;
  DirectReading reading_;
};

}  // namespace platform
