// The register set passed to software interrupts and to interrupt-time handlers.
#pragma once

#include <cstdint>

namespace platform {

// FLAGS bits the machine and the BIOS look at.
inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
// In a Registers value this bit is a copy: changing it there does not touch the machine's own
// interrupt flag.
inline constexpr uint16_t kInterruptFlag = 0x0200;

// Handlers get this by reference, so results go back to the caller in the same fields. Only the
// 16-bit words are stored; the byte halves are cut from them on each call. With ax = 1234h, ah()
// is 12h and al() is 34h, and set_al(FFh) leaves 12FFh.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  // Machine::Interrupt writes the interrupt bit before and after the handler; carry and zero come
  // back as the handler left them.
  uint16_t flags = 0;

  constexpr uint8_t al() const { return Low(ax); }
  constexpr uint8_t ah() const { return High(ax); }
  constexpr uint8_t bl() const { return Low(bx); }
  constexpr uint8_t bh() const { return High(bx); }
  constexpr uint8_t cl() const { return Low(cx); }
  constexpr uint8_t ch() const { return High(cx); }
  constexpr uint8_t dl() const { return Low(dx); }
  constexpr uint8_t dh() const { return High(dx); }
  constexpr void set_al(uint8_t v) { SetLow(ax, v); }
  constexpr void set_ah(uint8_t v) { SetHigh(ax, v); }
  constexpr void set_bl(uint8_t v) { SetLow(bx, v); }
  constexpr void set_bh(uint8_t v) { SetHigh(bx, v); }
  constexpr void set_cl(uint8_t v) { SetLow(cx, v); }
  constexpr void set_ch(uint8_t v) { SetHigh(cx, v); }
  constexpr void set_dl(uint8_t v) { SetLow(dx, v); }
  constexpr void set_dh(uint8_t v) { SetHigh(dx, v); }

  constexpr bool carry() const { return (flags & kCarryFlag) != 0; }
  constexpr bool zero() const { return (flags & kZeroFlag) != 0; }
  constexpr void set_carry(bool on) { SetFlag(kCarryFlag, on); }
  constexpr void set_zero(bool on) { SetFlag(kZeroFlag, on); }

 private:
  static constexpr uint8_t Low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
  static constexpr uint8_t High(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  static constexpr void SetLow(uint16_t& r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0xFF00) | v);
  }
  static constexpr void SetHigh(uint16_t& r, uint8_t v) {
    // The shift is done in int, so the byte reaches the upper half whole before the cast narrows
    // it.
    r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
  }
  constexpr void SetFlag(uint16_t bit, bool on) {
    // Other bits stay as they are: clearing zero in 0241h gives 0201h.
    flags = static_cast<uint16_t>(on ? (flags | bit) : (flags & ~bit));
  }
};

}  // namespace platform
