#include "platform/dos/dos.h"

#include <cstdio>
#include <utility>

#include "platform/core/machine.h"
#include "platform/exit_codes.h"

namespace platform {
namespace {

constexpr uint8_t kDosMajor = 5;
constexpr uint8_t kDosMinor = 0;
constexpr uint8_t kOemMicrosoft = 0xFF;
constexpr uint8_t kDriveC = 2;  // 0 is A:

}  // namespace

Dos::Dos(Machine& machine, const TimeOfDay& boot, std::filesystem::path current_directory)
    : machine_(machine), boot_(boot), root_(std::move(current_directory)) {
  handles_[0].kind = Kind::kStdin;
  handles_[1].kind = Kind::kStdout;
  handles_[2].kind = Kind::kStderr;
  handles_[3].kind = Kind::kAux;
  handles_[4].kind = Kind::kPrn;
  machine_.SetVector(
      kDosVector, machine_.RegisterHandler("DOS (int 21h)", [this](Registers& r) { OnInt21(r); }));
}

Dos::~Dos() = default;

TimeOfDay Dos::Now() const { return AdvanceTimeOfDay(boot_, machine_.now()); }

int Dos::handles_in_use() const {
  int n = 0;
  for (const Handle& h : handles_) n += h.kind != Kind::kFree;
  return n;
}

void Dos::OnInt21(Registers& regs) {
  switch (regs.ah()) {
    case 0x00:  // terminate
      throw ProgramExit{0};
    case 0x02:  // character to standard output
      std::fputc(regs.dl(), stdout);
      std::fflush(stdout);
      return;
    case 0x09: {  // "$"-terminated string to standard output
      FarPtr at{regs.ds, regs.dx};
      for (int i = 0; i < 0x10000; ++i, at += 1) {
        const uint8_t c = machine_.memory().Read(at.linear());
        if (c == '$') break;
        std::fputc(c, stdout);
      }
      std::fflush(stdout);
      return;
    }
    case 0x19:  // current drive
      regs.set_al(kDriveC);
      return;
    case 0x25:  // set interrupt vector AL to DS:DX
      machine_.SetVector(regs.al(), FarPtr{regs.ds, regs.dx});
      return;
    case 0x35: {  // get interrupt vector AL into ES:BX
      const FarPtr v = machine_.GetVector(regs.al());
      regs.es = v.seg;
      regs.bx = v.ofs;
      return;
    }
    case 0x2A: {  // date: CX year, DH month, DL day, AL day of the week (0 Sunday)
      const TimeOfDay t = Now();
      regs.cx = static_cast<uint16_t>(t.year);
      regs.set_dh(static_cast<uint8_t>(t.month));
      regs.set_dl(static_cast<uint8_t>(t.day));
      regs.set_al(static_cast<uint8_t>(DayOfWeek(t)));
      return;
    }
    case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
      const TimeOfDay t = Now();
      regs.set_ch(static_cast<uint8_t>(t.hour));
      regs.set_cl(static_cast<uint8_t>(t.minute));
      regs.set_dh(static_cast<uint8_t>(t.second));
      regs.set_dl(static_cast<uint8_t>(t.hundredths));
      return;
    }
    case 0x30:  // version: AL major, AH minor, BH OEM, BL:CX serial number
      regs.set_al(kDosMajor);
      regs.set_ah(kDosMinor);
      regs.bx = static_cast<uint16_t>(kOemMicrosoft << 8);
      regs.cx = 0;
      return;
    case 0x3C:
      return Create(regs);
    case 0x3D:
      return Open(regs);
    case 0x3E:
      return Close(regs);
    case 0x3F:
      return Read(regs);
    case 0x40:
      return Write(regs);
    case 0x42:
      return Seek(regs);
    case 0x4C:  // end the program with return code AL
      throw ProgramExit{regs.al()};
    default:  // functions DOS does not know answer AL = 0
      regs.set_al(0);
      return;
  }
}

}  // namespace platform
