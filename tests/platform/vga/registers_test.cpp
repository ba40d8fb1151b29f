// Port decode and register files: index read-back, implemented bits, bad
// indexes, the I/O select, CRTC write protection, the attribute flip-flop
// and the DAC's addresses.
#include "platform/vga/register_map.h"
#include "vga_fixture.h"

namespace platform::vga {
namespace {

TEST_F(VgaTest, IndexRegistersReadBackTheirIndex) {
  const uint16_t index_ports[] = {0x3C4, 0x3CE, 0x3D4};
  for (uint16_t port : index_ports) {
    for (uint8_t index : {0x00, 0x02, 0x11, 0xFF}) {
      Out(port, index);
      EXPECT_EQ(In(port), index) << "port " << std::hex << port;
    }
  }
}

struct BitsCase {
  const char* what;
  char group;  // 'S'equencer, 'G'raphics, 'C'RTC
  uint8_t index;
  uint8_t reads_back;  // after writing FFh
};

TEST_F(VgaTest, RegistersKeepOnlyTheBitsTheyImplement) {
  // clang-format off
  const BitsCase cases[] = {
      {"Map Mask", 'S', 0x02, 0x0F},          {"memory mode", 'S', 0x04, 0x0E},
      {"clocking", 'S', 0x01, 0x3D},          {"set/reset", 'G', 0x00, 0x0F},
      {"data rotate", 'G', 0x03, 0x1F},       {"read map select", 'G', 0x04, 0x03},
      {"graphics mode", 'G', 0x05, 0x7B},     {"bit mask", 'G', 0x08, 0xFF},
      {"cursor start", 'C', 0x0A, 0x3F},      {"underline", 'C', 0x14, 0x7F},
      {"mode control", 'C', 0x17, 0xEF},      {"offset", 'C', 0x13, 0xFF},
      {"retrace start reads back", 'C', 0x10, 0xFF},
  };
  // clang-format on
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(c.what);
    switch (c.group) {
      case 'S':
        Seq(c.index, 0xFF);
        EXPECT_EQ(ReadSeq(c.index), c.reads_back);
        break;
      case 'G':
        Gc(c.index, 0xFF);
        EXPECT_EQ(ReadGc(c.index), c.reads_back);
        break;
      default:
        Crtc(c.index, 0xFF);
        EXPECT_EQ(ReadCrtc(c.index), c.reads_back);
        break;
    }
  }
}

TEST_F(VgaTest, UnknownIndexesReadFFAndIgnoreWrites) {
  const VgaState before = vga().state();
  for (int index = 0x05; index <= 0xFF; ++index) {
    Seq(static_cast<uint8_t>(index), 0x00);
    EXPECT_EQ(ReadSeq(static_cast<uint8_t>(index)), 0xFF) << "sequencer " << index;
  }
  for (int index = 0x09; index <= 0xFF; ++index) {
    Gc(static_cast<uint8_t>(index), 0x00);
    EXPECT_EQ(ReadGc(static_cast<uint8_t>(index)), 0xFF) << "graphics " << index;
  }
  for (int index = 0x19; index <= 0xFF; ++index) {
    Crtc(static_cast<uint8_t>(index), 0x00);
    EXPECT_EQ(ReadCrtc(static_cast<uint8_t>(index)), 0xFF) << "crtc " << index;
  }
  for (uint8_t index = 0x15; index <= 0x1F; ++index) {
    Attr(index, 0x00);
    Out(0x3C0, index);
    EXPECT_EQ(In(0x3C1), 0xFF) << "attribute " << int{index};
  }
  EXPECT_EQ(vga().state().seq, before.seq);
  EXPECT_EQ(vga().state().gc, before.gc);
  EXPECT_EQ(vga().state().crtc, before.crtc);
  EXPECT_EQ(vga().state().attr, before.attr);
  EXPECT_EQ(vga().state().seq_bank, 0);
  EXPECT_EQ(vga().state().seq_extended_mode, 0);
}

TEST_F(VgaTest, SuperVgaExtensionRegistersExistOnlyOnSuperVgaBoards) {
  Seq(kSeqBank, 0x05);
  Seq(kSeqExtendedMode, 0x01);
  EXPECT_EQ(ReadSeq(kSeqBank), 0xFF);
  EXPECT_EQ(ReadSeq(kSeqExtendedMode), 0xFF);
  Attach("svga");
  Seq(kSeqBank, 0xF5);
  Seq(kSeqExtendedMode, 0x01);
  EXPECT_EQ(ReadSeq(kSeqBank), 0x05);  // 16 banks of 64 KB
  EXPECT_EQ(ReadSeq(kSeqExtendedMode), 0x01);
  EXPECT_EQ(vga().state().seq_bank, 0x05);
  EXPECT_EQ(vga().state().seq_extended_mode, kExtendedModeWide);
  EXPECT_EQ(ReadSeq(0x0D), 0xFF);
}

TEST_F(VgaTest, IoSelectMovesTheCrtcAndStatusPorts) {
  Out(0x3C2, 0x67);  // colour: 3Dxh
  Out(0x3D4, 0x13);
  Out(0x3D5, 0x28);
  EXPECT_EQ(In(0x3D5), 0x28);
  EXPECT_EQ(In(0x3B4), 0xFF);
  EXPECT_EQ(In(0x3B5), 0xFF);
  Out(0x3B4, 0x13);
  Out(0x3B5, 0x99);  // ignored
  EXPECT_EQ(vga().state().crtc[0x13], 0x28);
  EXPECT_EQ(In(0x3BA), 0xFF);

  Out(0x3C2, 0x66);  // monochrome: 3Bxh
  EXPECT_EQ(In(0x3CC), 0x66);
  Out(0x3B4, 0x13);
  EXPECT_EQ(In(0x3B4), 0x13);
  Out(0x3B5, 0x50);
  EXPECT_EQ(In(0x3B5), 0x50);
  EXPECT_EQ(In(0x3D4), 0xFF);
  EXPECT_EQ(In(0x3D5), 0xFF);
  EXPECT_EQ(In(0x3DA), 0xFF);
  // Only the active status port resets the attribute flip-flop.
  In(0x3BA);
  Out(0x3C0, 0x31);  // index
  In(0x3DA);
  Out(0x3C0, 0x07);  // still data: overscan colour
  EXPECT_EQ(vga().state().attr[0x11], 0x07);
  // Feature control: written at the active status port, read at 3CAh.
  Out(0x3BA, 0x01);
  Out(0x3DA, 0x02);
  EXPECT_EQ(In(0x3CA), 0x01);
}

TEST_F(VgaTest, MiscOutputReadsAtThreeCCAndInputStatusZeroAtThreeC2) {
  Out(0x3C2, 0xE3);
  EXPECT_EQ(In(0x3CC), 0xE3);
  EXPECT_EQ(vga().state().misc_output, 0xE3);
  EXPECT_NE(In(0x3C2), 0xE3);
}

TEST_F(VgaTest, CrtcWriteProtectCoversZeroToSevenExceptLineCompareBitEight) {
  SetMode(kMode13);
  const VgaState before = vga().state();
  Crtc(0x11, before.crtc[0x11] | 0x80);
  for (uint8_t index = 0x00; index <= 0x07; ++index) Crtc(index, 0x00);
  Crtc(0x07, 0xEF);  // only bit 4 lands
  for (uint8_t index = 0x00; index <= 0x06; ++index) {
    EXPECT_EQ(ReadCrtc(index), before.crtc[index]) << "index " << int{index};
  }
  EXPECT_EQ(ReadCrtc(0x07), before.crtc[0x07] & ~0x10);  // 1Fh: bit 4 cleared by the first write
  Crtc(0x07, 0x10);
  EXPECT_EQ(ReadCrtc(0x07), before.crtc[0x07] | 0x10);
  Crtc(0x13, 0x50);  // outside the protected range
  EXPECT_EQ(ReadCrtc(0x13), 0x50);
  EXPECT_EQ(vga().timing(), ComputeTiming(before));

  Crtc(0x11, 0x0E);  // protection off
  Crtc(0x06, 0x0B);
  EXPECT_EQ(ReadCrtc(0x06), 0x0B);
}

TEST_F(VgaTest, AttributePortAlternatesIndexAndData) {
  In(0x3DA);
  Out(0x3C0, 0x13);  // index 13h, palette source 0
  EXPECT_EQ(In(0x3C0), 0x13);
  Out(0x3C0, 0x05);  // data
  EXPECT_EQ(vga().state().attr[0x13], 0x05);
  Out(0x3C0, 0x34);  // the next write is an index again
  EXPECT_EQ(In(0x3C0), 0x34);
  EXPECT_EQ(In(0x3C1), 0x00);  // colour select
  Out(0x3C0, 0x0C);
  EXPECT_EQ(vga().state().attr[0x14], 0x0C);
  // A status read in between puts the port back to expecting an index.
  Out(0x3C0, 0x31);
  In(0x3DA);
  Out(0x3C0, 0x32);
  EXPECT_EQ(In(0x3C0), 0x32);
  EXPECT_EQ(vga().state().attr[0x11], 0x00);
  // Reading 3C1h does not toggle the flip-flop.
  In(0x3C1);
  In(0x3C1);
  Out(0x3C0, 0x0A);
  EXPECT_EQ(vga().state().attr[0x12], 0x0A);
}

TEST_F(VgaTest, PaletteIsWritableOnlyWhileTheHostOwnsIt) {
  Attr(0x01, 0xFF);                           // palette source 0: the host loads the palette
  EXPECT_EQ(vga().state().attr[0x01], 0x3F);  // six bits
  Attr(0x21, 0x11);                           // palette source 1: the display owns it
  EXPECT_EQ(vga().state().attr[0x01], 0x3F);
  Out(0x3C0, 0x21);
  EXPECT_EQ(In(0x3C1), 0x3F);
  // Registers 10h-14h take writes either way.
  Attr(0x33, 0x07);
  EXPECT_EQ(vga().state().attr[0x13], 0x07);
  Attr(0x13, 0xFF);
  EXPECT_EQ(vga().state().attr[0x13], 0x0F);
  // The index write itself records the source bit.
  In(0x3DA);
  Out(0x3C0, 0x20);
  EXPECT_EQ(vga().state().attr_index & kAttrPaletteSource, kAttrPaletteSource);
  Out(0x3C0, 0x00);
  In(0x3DA);
  Out(0x3C0, 0x00);
  EXPECT_EQ(vga().state().attr_index & kAttrPaletteSource, 0);
}

TEST_F(VgaTest, DacStepsOnAfterEachTripleWithSixBitValues) {
  const uint32_t generation = vga().state().dac_generation;
  Out(0x3C8, 10);
  for (uint8_t v : {0x01, 0x02, 0xFF, 0x40, 0x3F, 0x80}) Out(0x3C9, v);
  const auto& dac = vga().state().dac;
  EXPECT_EQ(dac[30], 0x01);
  EXPECT_EQ(dac[31], 0x02);
  EXPECT_EQ(dac[32], 0x3F);
  EXPECT_EQ(dac[33], 0x00);
  EXPECT_EQ(dac[34], 0x3F);
  EXPECT_EQ(dac[35], 0x00);
  EXPECT_EQ(In(0x3C8), 12);
  EXPECT_EQ(vga().state().dac_generation, generation + 2);

  Out(0x3C7, 10);
  const uint8_t expected[] = {0x01, 0x02, 0x3F, 0x00, 0x3F, 0x00};
  for (uint8_t e : expected) EXPECT_EQ(In(0x3C9), e);
  EXPECT_EQ(vga().state().dac_read_index, 12);
}

TEST_F(VgaTest, DacReadAndWriteAddressesAreSeparate) {
  Out(0x3C8, 20);
  Out(0x3C7, 5);
  EXPECT_EQ(In(0x3C7), 0x03);  // last address written: the read address
  EXPECT_EQ(In(0x3C8), 20);
  Out(0x3C8, 20);
  EXPECT_EQ(In(0x3C7), 0x00);
  for (int i = 0; i < 3; ++i) Out(0x3C9, 0x21);
  EXPECT_EQ(vga().state().dac_read_index, 5);
  EXPECT_EQ(vga().state().dac_write_index, 21);
  EXPECT_EQ(vga().state().dac[60], 0x21);
}

TEST_F(VgaTest, DacIndexWriteRestartsTheTriple) {
  Out(0x3C8, 7);
  Out(0x3C9, 0x11);
  Out(0x3C9, 0x12);                        // two components, then a new address
  EXPECT_EQ(vga().state().dac[21], 0x00);  // nothing stored before the third
  Out(0x3C8, 7);
  for (uint8_t v : {0x21, 0x22, 0x23}) Out(0x3C9, v);
  EXPECT_EQ(vga().state().dac[21], 0x21);
  EXPECT_EQ(vga().state().dac[22], 0x22);
  EXPECT_EQ(vga().state().dac[23], 0x23);
  EXPECT_EQ(vga().state().dac[24], 0x00);
}

TEST_F(VgaTest, DacAddressWrapsAfterEntry255) {
  Out(0x3C8, 255);
  for (uint8_t v : {1, 2, 3, 4, 5, 6}) Out(0x3C9, v);
  EXPECT_EQ(vga().state().dac[765], 1);
  EXPECT_EQ(vga().state().dac[0], 4);
  EXPECT_EQ(In(0x3C8), 1);
}

TEST_F(VgaTest, DacMaskReadsBack) {
  const uint32_t generation = vga().state().dac_generation;
  Out(0x3C6, 0x0F);
  EXPECT_EQ(In(0x3C6), 0x0F);
  EXPECT_EQ(vga().state().dac_generation, generation + 1);
}

TEST_F(VgaTest, BadStatePokesStayInBounds) {
  vga().state_for_test().dac_component = 200;
  Out(0x3C9, 0x01);
  In(0x3C9);
  vga().state_for_test().attr_index = 0xFF;
  In(0x3C1);
  SUCCEED();
}

TEST_F(VgaTest, UnusedPortsInTheRangeReadFF) {
  for (uint16_t port : {0x3B0, 0x3B8, 0x3BF, 0x3C3, 0x3CB, 0x3CD, 0x3D0, 0x3D8, 0x3DF}) {
    Out(port, 0x00);
    EXPECT_EQ(In(port), 0xFF) << std::hex << port;
  }
}

}  // namespace
}  // namespace platform::vga
