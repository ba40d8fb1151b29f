#include "platform/bios/keyboard.h"

#include <utility>

#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/pic.h"

namespace platform::bios {
namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kKeyboardServiceVector = 0x16;
constexpr int kKeyboardIrq = 1;

constexpr uint32_t kBdaBase = 0x400;

// 8042 status (port 64h): bit 0 output buffer full, bit 2 self-test passed,
// bit 4 keyboard not inhibited.
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusIdle = 0x14;
constexpr uint8_t kCommandDisable = 0xAD;
constexpr uint8_t kCommandEnable = 0xAE;
constexpr uint8_t kAck = 0xFA;

// 0040:0018h: keys held down.
constexpr uint8_t kHeldLeftCtrl = 0x01;
constexpr uint8_t kHeldLeftAlt = 0x02;
constexpr uint8_t kHeldScroll = 0x10;
constexpr uint8_t kHeldNum = 0x20;
constexpr uint8_t kHeldCaps = 0x40;
constexpr uint8_t kHeldInsert = 0x80;
// 0040:0096h: bit 1 last code was E0h, bit 2 right Ctrl, bit 3 right Alt, bit 4 101 keys.
constexpr uint8_t kStatusLastE0 = 0x02;
constexpr uint8_t kStatusRightCtrl = 0x04;
constexpr uint8_t kStatusRightAlt = 0x08;
constexpr uint8_t kStatusEnhanced = 0x10;

// What int 16h 00h/01h make of a buffered word: the grey keys' E0h becomes 0,
// and codes only a 101-key keyboard gives (scan above 84h) are dropped.
bool ToClassic(uint16_t& word) {
  auto scan = static_cast<uint8_t>(word >> 8);
  auto ascii = static_cast<uint8_t>(word);
  if (scan == kPrefixE0) {
    scan = ascii == '/' ? 0x35 : 0x1C;  // keypad / and Enter
  } else if (ascii == kPrefixE0 && scan != 0) {
    ascii = 0;
  }
  if (scan > 0x84) return false;
  word = static_cast<uint16_t>(scan << 8 | ascii);
  return true;
}

bool Matches(const KeyCode& got, const KeyCode& want) {
  return got.scan == want.scan &&
         (got.ascii == want.ascii || (want.ascii == 0 && got.ascii == kPrefixE0));
}

}  // namespace

Keyboard::Keyboard(Machine& machine) : machine_(machine) {
  machine_.ports().Map(
      kDataPort, kDataPort,
      PortDevice{this,
                 [](void* d, uint16_t port) { return static_cast<Keyboard*>(d)->ReadPort(port); },
                 [](void* d, uint16_t port, uint8_t v) {
                   static_cast<Keyboard*>(d)->WritePort(port, v);
                 }});
  machine_.ports().Map(
      kStatusPort, kStatusPort,
      PortDevice{this,
                 [](void* d, uint16_t port) { return static_cast<Keyboard*>(d)->ReadPort(port); },
                 [](void* d, uint16_t port, uint8_t v) {
                   static_cast<Keyboard*>(d)->WritePort(port, v);
                 }});
  slot_ = machine_.scheduler().AddSource([this](Nanoseconds) { Deliver(); });
  AddressSpace& mem = machine_.memory();
  mem.Write(kShiftFlagsAddress, 0);
  mem.Write(kShiftFlags2Address, 0);
  mem.Write(kKeyboardStatusAddress, kStatusEnhanced);
  SetWord(kBufferHeadAddress, kBufferFirst);
  SetWord(kBufferTailAddress, kBufferFirst);
  SetWord(kBufferStartAddress, kBufferFirst);
  SetWord(kBufferEndAddress, kBufferLast);
  machine_.SetVector(kKeyboardVector, machine_.RegisterHandler("BIOS keyboard (int 9)",
                                                               [this](Registers&) { OnIrq1(); }));
  machine_.SetVector(kKeyboardServiceVector,
                     machine_.RegisterHandler("BIOS keyboard service (int 16h)",
                                              [this](Registers& r) { OnInt16(r); }));
}

uint16_t Keyboard::Word(uint32_t at) const {
  AddressSpace& mem = machine_.memory();
  return static_cast<uint16_t>(mem.Read(at) | mem.Read(at + 1) << 8);
}

void Keyboard::SetWord(uint32_t at, uint16_t v) {
  machine_.memory().Write(at, static_cast<uint8_t>(v));
  machine_.memory().Write(at + 1, static_cast<uint8_t>(v >> 8));
}

uint8_t Keyboard::Flags() const { return machine_.memory().Read(kShiftFlagsAddress); }

bool Keyboard::buffer_empty() const { return Word(kBufferHeadAddress) == Word(kBufferTailAddress); }

// --- the controller --------------------------------------------------------

uint8_t Keyboard::ReadPort(uint16_t port) {
  if (port == kStatusPort)
    return static_cast<uint8_t>(kStatusIdle | (output_full_ ? kStatusOutputFull : 0));
  if (output_full_) {
    output_full_ = false;
    if (!queue_.empty()) machine_.scheduler().Arm(slot_, machine_.now() + kKeyByteGapNs);
  }
  return output_;
}

void Keyboard::WritePort(uint16_t port, uint8_t value) {
  if (port == kStatusPort) {
    if (value == kCommandDisable) enabled_ = false;
    if (value == kCommandEnable) {
      enabled_ = true;
      Deliver();
    }
    return;
  }
  // A command to the keyboard itself (LEDs, typematic rate...): it acknowledges.
  Queue(kAck);
}

void Keyboard::Deliver() {
  if (output_full_ || queue_.empty() || !enabled_) return;
  output_ = queue_.front();
  queue_.pop_front();
  output_full_ = true;
  machine_.pic().Raise(kKeyboardIrq);
}

void Keyboard::Queue(uint8_t byte) {
  queue_.push_back(byte);
  if (!output_full_ && !machine_.scheduler().armed(slot_)) Deliver();
}

void Keyboard::SendScanCodes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) Queue(b);
}

void Keyboard::Type(KeyCode key) {
  const auto locks = static_cast<uint8_t>(Flags() & (kCapsLock | kNumLock | kScrollLock));
  const bool grey_first = key.ascii == 0 || key.ascii == kPrefixE0;
  struct Modifier {
    uint8_t flag, make;
  };
  constexpr Modifier kModifiers[] = {
      {0, 0}, {kLeftShift, kScanLeftShift}, {kCtrl, kScanCtrl}, {kAlt, kScanAlt}};
  // The key stroke that makes the BIOS store this word: the key's own make code
  // first, then any other, unshifted before shifted.
  for (int pass = 0; pass < 2; ++pass) {
    const bool e0 = (pass == 0) == grey_first;
    for (const Modifier& mod : kModifiers) {
      for (int i = 0; i <= 0x58; ++i) {
        const auto make = static_cast<uint8_t>(i == 0 ? key.scan : i);
        if (make == 0 || make > 0x58 || (i != 0 && make == key.scan)) continue;
        const auto got = TranslateKey(make, e0, static_cast<uint8_t>(locks | mod.flag));
        if (!got || !Matches(*got, key)) continue;
        if (mod.make) Queue(mod.make);
        if (e0) Queue(kPrefixE0);
        Queue(make);
        if (e0) Queue(kPrefixE0);
        Queue(static_cast<uint8_t>(make | kBreakBit));
        if (mod.make) Queue(static_cast<uint8_t>(mod.make | kBreakBit));
        return;
      }
    }
  }
  // No translation gives it: the scan code as it is.
  const bool e0 = key.ascii == kPrefixE0 || (key.ascii == 0 && IsCursorKey(key.scan));
  const auto make = static_cast<uint8_t>(key.scan & ~kBreakBit);
  if (e0) Queue(kPrefixE0);
  Queue(make);
  if (e0) Queue(kPrefixE0);
  Queue(static_cast<uint8_t>(make | kBreakBit));
}

// --- int 9 -----------------------------------------------------------------

bool Keyboard::Store(uint16_t word) {
  const uint16_t tail = Word(kBufferTailAddress);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next == Word(kBufferEndAddress)) next = Word(kBufferStartAddress);
  if (next == Word(kBufferHeadAddress)) return false;  // full: one slot always stays free
  SetWord(kBdaBase + tail, word);
  SetWord(kBufferTailAddress, next);
  return true;
}

void Keyboard::OnIrq1() {
  const uint8_t code = In(kDataPort);
  AddressSpace& mem = machine_.memory();
  uint8_t status = mem.Read(kKeyboardStatusAddress);
  const bool e0 = (status & kStatusLastE0) != 0;
  auto finish = [&] {
    mem.Write(kKeyboardStatusAddress, status);
    Out(Pic::kCommandPort, Pic::kNonSpecificEoi);
  };
  if (skip_ > 0) {
    --skip_;
    return finish();
  }
  if (code == kPrefixE0) {
    status |= kStatusLastE0;
    return finish();
  }
  status &= static_cast<uint8_t>(~kStatusLastE0);
  if (code == kPrefixE1) {  // Pause: E1 1D 45 E1 9D C5, not kept
    skip_ = 2;
    return finish();
  }
  if (code == 0x00 || code == 0xFF || code == kAck || code == 0xFE) return finish();
  const bool release = (code & kBreakBit) != 0;
  const auto make = static_cast<uint8_t>(code & ~kBreakBit);
  uint8_t flags = mem.Read(kShiftFlagsAddress);
  uint8_t held = mem.Read(kShiftFlags2Address);
  auto set = [](uint8_t& byte, uint8_t bit, bool on) {
    byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
  };
  auto lock = [&](uint8_t held_bit, uint8_t lock_bit) {
    if (!release && !(held & held_bit)) flags ^= lock_bit;  // typematic repeats do not toggle
    set(held, held_bit, !release);
  };
  switch (make) {
    case kScanLeftShift:
    case kScanRightShift:
      if (!e0) set(flags, make == kScanLeftShift ? kLeftShift : kRightShift, !release);
      break;  // E0 2A / E0 36 are the grey keys' fake shifts
    case kScanCtrl:
      if (e0) {
        set(status, kStatusRightCtrl, !release);
      } else {
        set(held, kHeldLeftCtrl, !release);
      }
      set(flags, kCtrl, (held & kHeldLeftCtrl) || (status & kStatusRightCtrl));
      break;
    case kScanAlt:
      if (e0) {
        set(status, kStatusRightAlt, !release);
      } else {
        set(held, kHeldLeftAlt, !release);
      }
      set(flags, kAlt, (held & kHeldLeftAlt) || (status & kStatusRightAlt));
      break;
    case kScanCapsLock:
      lock(kHeldCaps, kCapsLock);
      break;
    case kScanNumLock:
      lock(kHeldNum, kNumLock);
      break;
    case kScanScrollLock:
      lock(kHeldScroll, kScrollLock);
      break;
    default: {
      if (release) {
        if (make == kScanInsert) set(held, kHeldInsert, false);
        break;
      }
      const auto key = TranslateKey(make, e0, flags);
      if (!key) break;
      if (make == kScanInsert && key->ascii != '0') lock(kHeldInsert, kInsert);
      Store(key->word());  // a full buffer drops the key (the BIOS beeps)
      break;
    }
  }
  mem.Write(kShiftFlagsAddress, flags);
  mem.Write(kShiftFlags2Address, held);
  finish();
}

// --- int 16h ---------------------------------------------------------------

bool Keyboard::TakeOrPeek(bool take, bool extended, uint16_t& word) {
  for (;;) {
    const uint16_t head = Word(kBufferHeadAddress);
    if (head == Word(kBufferTailAddress)) return false;
    word = Word(kBdaBase + head);
    const bool keep = extended || ToClassic(word);
    if (take || !keep) {
      uint16_t next = static_cast<uint16_t>(head + 2);
      if (next == Word(kBufferEndAddress)) next = Word(kBufferStartAddress);
      SetWord(kBufferHeadAddress, next);
    }
    if (keep) return true;
  }
}

void Keyboard::OnInt16(Registers& regs) {
  switch (regs.ah()) {
    case 0x00:
    case 0x10: {  // wait for a key and take it
      const bool extended = regs.ah() == 0x10;
      for (;;) {
        machine_.Cli();
        uint16_t word = 0;
        if (TakeOrPeek(true, extended, word)) {
          regs.ax = word;
          return;
        }
        if (wait_listener_) wait_listener_(KeyWait::kBlocking);
        machine_.Sti();
        machine_.Halt();
      }
    }
    case 0x01:
    case 0x11: {  // is a key waiting? ZF clear and AX the key when one is
      machine_.Sti();
      uint16_t word = 0;
      if (TakeOrPeek(false, regs.ah() == 0x11, word)) {
        regs.ax = word;
        regs.set_zero(false);
        return;
      }
      regs.set_zero(true);
      if (!wait_listener_) return;
      wait_listener_(KeyWait::kPoll);
      // A key the listener typed reaches the buffer through IRQ1 (interrupts are
      // on here, as in the BIOS), so this same check can report it.
      machine_.TakeInterrupts();
      if (TakeOrPeek(false, regs.ah() == 0x11, word)) {
        regs.ax = word;
        regs.set_zero(false);
      }
      return;
    }
    case 0x02:
      regs.set_al(Flags());
      return;
    case 0x12: {
      const uint8_t held = machine_.memory().Read(kShiftFlags2Address);
      const uint8_t status = machine_.memory().Read(kKeyboardStatusAddress);
      regs.set_al(Flags());
      regs.set_ah(static_cast<uint8_t>((held & (kHeldLeftCtrl | kHeldLeftAlt)) |
                                       (status & (kStatusRightCtrl | kStatusRightAlt)) |
                                       (held & (kHeldScroll | kHeldNum | kHeldCaps))));
      return;
    }
    case 0x05:  // put a key word into the buffer: AL 0 stored, 1 full
      regs.set_al(Store(regs.cx) ? 0 : 1);
      return;
    default:
      return;
  }
}

}  // namespace platform::bios
