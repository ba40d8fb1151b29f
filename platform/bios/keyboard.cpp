#include "platform/bios/keyboard.h"

#include <utility>

#include "platform/bios/bios_data.h"
#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/devices/pic.h"

namespace platform::bios {
namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kKeyboardServiceVector = 0x16;
constexpr uint8_t kAck = 0xFA;  // the keyboard's answer to a command, not a key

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

Keyboard::Keyboard(Machine& machine, KeyboardController& controller)
    : machine_(machine), controller_(controller) {
  SetBda8(machine_, kBdaShiftFlags, 0);
  SetBda8(machine_, kBdaShiftFlags2, 0);
  SetBda8(machine_, kBdaKeyboardStatus, kStatusEnhanced);
  SetBda16(machine_, kBdaBufferHead, kKeyBufferFirst);
  SetBda16(machine_, kBdaBufferTail, kKeyBufferFirst);
  SetBda16(machine_, kBdaBufferStart, kKeyBufferFirst);
  SetBda16(machine_, kBdaBufferEnd, kKeyBufferLast);
  machine_.SetVector(kKeyboardVector, machine_.RegisterHandler("BIOS keyboard (int 9)",
                                                               [this](Registers&) { OnIrq1(); }));
  machine_.SetVector(kKeyboardServiceVector,
                     machine_.RegisterHandler("BIOS keyboard service (int 16h)",
                                              [this](Registers& r) { OnInt16(r); }));
}

uint8_t Keyboard::Flags() const { return Bda8(machine_, kBdaShiftFlags); }

bool Keyboard::buffer_empty() const {
  return Bda16(machine_, kBdaBufferHead) == Bda16(machine_, kBdaBufferTail);
}

// --- typing ----------------------------------------------------------------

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
        if (mod.make) controller_.Send(mod.make);
        if (e0) controller_.Send(kPrefixE0);
        controller_.Send(make);
        if (e0) controller_.Send(kPrefixE0);
        controller_.Send(static_cast<uint8_t>(make | kBreakBit));
        if (mod.make) controller_.Send(static_cast<uint8_t>(mod.make | kBreakBit));
        return;
      }
    }
  }
  // No translation gives it: the scan code as it is.
  const bool e0 = key.ascii == kPrefixE0 || (key.ascii == 0 && IsCursorKey(key.scan));
  const auto make = static_cast<uint8_t>(key.scan & ~kBreakBit);
  if (e0) controller_.Send(kPrefixE0);
  controller_.Send(make);
  if (e0) controller_.Send(kPrefixE0);
  controller_.Send(static_cast<uint8_t>(make | kBreakBit));
}

// --- int 9 -----------------------------------------------------------------

bool Keyboard::Store(uint16_t word) {
  const uint16_t tail = Bda16(machine_, kBdaBufferTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next == Bda16(machine_, kBdaBufferEnd)) next = Bda16(machine_, kBdaBufferStart);
  if (next == Bda16(machine_, kBdaBufferHead)) return false;  // full: one slot always stays free
  SetBda16(machine_, tail, word);
  SetBda16(machine_, kBdaBufferTail, next);
  return true;
}

void Keyboard::OnIrq1() {
  const uint8_t code = In(KeyboardController::kDataPort);
  uint8_t status = Bda8(machine_, kBdaKeyboardStatus);
  const bool e0 = (status & kStatusLastE0) != 0;
  auto finish = [&] {
    SetBda8(machine_, kBdaKeyboardStatus, status);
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
  uint8_t flags = Bda8(machine_, kBdaShiftFlags);
  uint8_t held = Bda8(machine_, kBdaShiftFlags2);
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
  SetBda8(machine_, kBdaShiftFlags, flags);
  SetBda8(machine_, kBdaShiftFlags2, held);
  finish();
}

// --- int 16h ---------------------------------------------------------------

bool Keyboard::TakeOrPeek(bool take, bool extended, uint16_t& word) {
  for (;;) {
    const uint16_t head = Bda16(machine_, kBdaBufferHead);
    if (head == Bda16(machine_, kBdaBufferTail)) return false;
    word = Bda16(machine_, head);
    const bool keep = extended || ToClassic(word);
    if (take || !keep) {
      uint16_t next = static_cast<uint16_t>(head + 2);
      if (next == Bda16(machine_, kBdaBufferEnd)) next = Bda16(machine_, kBdaBufferStart);
      SetBda16(machine_, kBdaBufferHead, next);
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
        machine_.Hlt();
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
      const uint8_t held = Bda8(machine_, kBdaShiftFlags2);
      const uint8_t status = Bda8(machine_, kBdaKeyboardStatus);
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
