// Small stand-ins for the video BIOS teletype, the keyboard BIOS and DOS,
// installed on the vectors as the real ones would be, so the run time is
// tested exactly through the interrupts it uses.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime::testing {

struct TeletypeCall {
  uint8_t character;
  uint8_t page;
};

class FakePc {
 public:
  explicit FakePc(Machine& m) : m_(m) {
    m.SetVector(0x10, m.RegisterHandler("fake video", [this](Registers& r) { Video(r); }));
    m.SetVector(0x16, m.RegisterHandler("fake keyboard", [this](Registers& r) { Keyboard(r); }));
    m.SetVector(0x21, m.RegisterHandler("fake dos", [this](Registers& r) { Dos(r); }));
  }

  // Video.
  std::vector<TeletypeCall> teletype;
  std::string ScreenText() const {
    std::string s;
    for (const auto& t : teletype) s += static_cast<char>(t.character);
    return s;
  }

  // Keyboard: words as int 16h returns them, scan code high, character low.
  std::deque<uint16_t> keys;
  int keyboard_calls = 0;

  // DOS.
  std::map<std::string, std::vector<uint8_t>> files;  // names in upper case
  uint16_t time_cx = 0x0C1E, time_dx = 0x0A05;        // 12:30:10.05
  std::vector<int> exit_calls;
  uint8_t last_open_mode = 0;
  std::string last_open_name;
  int reads = 0, seeks = 0, closes = 0;
  std::vector<uint32_t> read_positions;
  bool fail_reads = false;

 private:
  struct OpenFile {
    const std::vector<uint8_t>* data;
    uint32_t position;
  };

  void Video(Registers& r) {
    if (r.ah() == 0x0E) teletype.push_back({r.al(), r.bh()});
  }

  void Keyboard(Registers& r) {
    ++keyboard_calls;
    if (r.ah() == 0x00) {
      if (keys.empty()) throw MachineFault("the test gives no more keys");
      r.ax = keys.front();
      keys.pop_front();
    } else if (r.ah() == 0x01) {
      r.set_zero(keys.empty());
      if (!keys.empty()) r.ax = keys.front();
    }
  }

  void Dos(Registers& r) {
    switch (r.ah()) {
      case 0x2C:
        r.cx = time_cx;
        r.dx = time_dx;
        break;
      case 0x3D:
        Open(r);
        break;
      case 0x3E:
        ++closes;
        open_.erase(r.bx);
        r.set_carry(false);
        break;
      case 0x3F:
        Read(r);
        break;
      case 0x42:
        Seek(r);
        break;
      case 0x4C:
        exit_calls.push_back(r.al());
        break;
      default:
        break;
    }
  }

  void Open(Registers& r) {
    std::string name;
    for (uint32_t at = FarPtr{r.ds, r.dx}.linear(); m_.memory().Peek(at) != 0; ++at) {
      name += static_cast<char>(std::toupper(m_.memory().Peek(at)));
    }
    last_open_name = name;
    last_open_mode = r.al();
    const auto it = files.find(name);
    if (it == files.end()) {
      r.ax = 2;  // file not found
      r.set_carry(true);
      return;
    }
    const uint16_t handle = next_handle_++;
    open_[handle] = OpenFile{&it->second, 0};
    r.ax = handle;
    r.set_carry(false);
  }

  void Read(Registers& r) {
    ++reads;
    auto it = open_.find(r.bx);
    if (it == open_.end() || fail_reads) {
      r.ax = 5;  // access denied
      r.set_carry(true);
      return;
    }
    OpenFile& f = it->second;
    read_positions.push_back(f.position);
    const uint32_t size = static_cast<uint32_t>(f.data->size());
    const uint32_t n = f.position >= size ? 0 : std::min<uint32_t>(r.cx, size - f.position);
    for (uint32_t i = 0; i < n; ++i) {
      m_.memory().Write(FarPtr{r.ds, static_cast<uint16_t>(r.dx + i)}.linear(),
                        (*f.data)[f.position + i]);
    }
    f.position += n;
    r.ax = static_cast<uint16_t>(n);
    r.set_carry(false);
  }

  void Seek(Registers& r) {
    ++seeks;
    auto it = open_.find(r.bx);
    if (it == open_.end()) {
      r.ax = 6;  // invalid handle
      r.set_carry(true);
      return;
    }
    OpenFile& f = it->second;
    const uint32_t distance = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
    const uint32_t base = r.al() == 0   ? 0
                          : r.al() == 1 ? f.position
                                        : static_cast<uint32_t>(f.data->size());
    f.position = base + distance;
    r.dx = static_cast<uint16_t>(f.position >> 16);
    r.ax = static_cast<uint16_t>(f.position);
    r.set_carry(false);
  }

  Machine& m_;
  std::map<uint16_t, OpenFile> open_;
  uint16_t next_handle_ = 5;
};

}  // namespace platform::runtime::testing
