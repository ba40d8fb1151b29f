// The 8259A's command port as the data sheet describes it: OCW3 only changes
// the register port 20h reads when its RR bit is set, a specific EOI clears the
// level it names, and ICW1 clears the mask register.
#include "platform/devices/pic.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// IRQ `irq` raised and taken by the CPU, so it is in service.
void InService(Pic& pic, int irq) {
  pic.Raise(irq);
  pic.Acknowledge(irq);
}

TEST(Pic, Ocw3WithoutReadRegisterBitKeepsTheReadRegister) {
  struct Case {
    uint8_t select;  // OCW3 with RR set: 0Ah IRR, 0Bh ISR
    uint8_t other;   // OCW3 with RR clear: must not change the choice
    uint8_t reads;   // what port 20h gives afterwards
  };
  // IRQ 5 in service (ISR 20h), IRQ 6 waiting (IRR 40h).
  const Case cases[] = {
      {0x0B, 0x08, 0x20},                      // RR=0, RIS=0: still the ISR
      {0x0B, 0x09, 0x20},                      // RR=0, RIS=1
      {0x0A, 0x09, 0x40},                      // RR=0, RIS=1: still the IRR
      {0x0A, 0x08, 0x40}, {0x0A, 0x0B, 0x20},  // RR=1 does switch
      {0x0B, 0x0A, 0x40},
  };
  for (const Case& c : cases) {
    Pic pic;
    InService(pic, 5);
    pic.Raise(6);
    pic.Write(Pic::kCommandPort, c.select);
    pic.Write(Pic::kCommandPort, c.other);
    EXPECT_EQ(pic.Read(Pic::kCommandPort), c.reads)
        << "OCW3 " << int{c.select} << " then " << int{c.other};
  }
}

TEST(Pic, SpecificEoiClearsTheNamedLevel) {
  struct Case {
    uint8_t ocw2;
    uint8_t isr_after;  // IRQs 1, 3 and 6 were in service: 4Ah
  };
  const Case cases[] = {
      {0x63, 0x42},  // specific EOI, level 3: not the highest (1)
      {0x66, 0x0A},  // level 6, the lowest of the three
      {0x61, 0x48},  // level 1
      {0x65, 0x4A},  // level 5 is not in service: nothing changes
      {0x20, 0x48},  // non-specific: the highest in service
  };
  for (const Case& c : cases) {
    Pic pic;
    InService(pic, 6);
    InService(pic, 3);
    InService(pic, 1);
    ASSERT_EQ(pic.isr(), 0x4A);
    pic.Write(Pic::kCommandPort, c.ocw2);
    EXPECT_EQ(pic.isr(), c.isr_after) << "OCW2 " << int{c.ocw2};
  }
}

TEST(Pic, Icw1ClearsTheMaskAndReadsTheIrr) {
  Pic pic;
  pic.Write(Pic::kDataPort, 0xFF);     // OCW1: every line masked
  pic.Write(Pic::kCommandPort, 0x0B);  // port 20h reads the ISR
  // The PC's sequence: edge triggered, cascade, ICW4 needed; vectors from 08h.
  pic.Write(Pic::kCommandPort, 0x11);
  EXPECT_EQ(pic.imr(), 0x00) << "ICW1 clears the IMR";
  pic.Write(Pic::kDataPort, 0x08);
  pic.Write(Pic::kDataPort, 0x04);
  pic.Write(Pic::kDataPort, 0x01);
  EXPECT_EQ(pic.Read(Pic::kDataPort), 0x00) << "the ICWs are not masks";
  pic.Raise(4);
  EXPECT_EQ(pic.Read(Pic::kCommandPort), 0x10) << "status read set back to the IRR";
  EXPECT_EQ(pic.Deliverable(), 4);
  EXPECT_EQ(pic.Acknowledge(4), 0x0C);
  pic.Write(Pic::kDataPort, 0x10);  // a mask again once the sequence is over
  EXPECT_EQ(pic.imr(), 0x10);
}

}  // namespace
}  // namespace platform
