// Scan-out's picture key, as a front end uses it: every kind of change the
// picture can show moves the key, whichever path it takes into the adapter,
// and nothing else does.
#include <functional>
#include <vector>

#include "platform/vga/scanout.h"
#include "vga_fixture.h"

namespace platform::vga {
namespace {

struct Step {
  const char* what;
  std::function<void()> act;
  std::function<void()> setup = [] {};  // before the key is taken
};

class PictureKeyTest : public VgaTest {
 protected:
  uint64_t Key() { return PictureKey(vga().picture(), vga().retraces()); }
  // Unchained 256 colours: planar stores in write mode 0 go the bus's direct way.
  void Unchained() {
    SetMode(kMode13);
    Seq(0x04, 0x06);  // chain-4 and odd/even off
    Seq(0x02, 0x0F);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) machine_.SafePoint(vga().timing().frame_ns);
  }
  // Whether each step, taken after its setup, moves the key.
  void ExpectKeyMoves(bool moves, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      step.setup();
      const uint64_t before = Key();
      step.act();
      EXPECT_EQ(Key() != before, moves) << step.what;
    }
  }
};

TEST_F(PictureKeyTest, EveryChangeScanOutSeesMovesTheKey) {
  Unchained();
  ExpectKeyMoves(
      true,
      {
          // The same kind of store twice: the first after a taken key must not be the only one
          // seen.
          {"planar store",
           [] {
             WriteMem8(FarPtr{0xA000, 10}, 0x11);
           }},
          {"planar store again",
           [] {
             WriteMem8(FarPtr{0xA000, 11}, 0x22);
           }},
          {"planar store into one plane",
           [] {
             WriteMem8(FarPtr{0xA000, 12}, 3);
           },
           [] { Seq(0x02, 0x01); }},
          {"store of the latches",
           [] {
             WriteMem8(FarPtr{0xA000, 20}, 0);
           },
           [] { Gc(0x05, 0x01); }},
          {"store of the latches again",
           [] {
             WriteMem8(FarPtr{0xA000, 21}, 0);
           }},
          {"fill",
           [] {
             FillMem8(FarPtr{0xA000, 100}, 50, 0x33);
           }},
          {"DAC entry",
           [] {
             Out(0x3C8, 7);
             for (uint8_t c : {1, 2, 3}) Out(0x3C9, c);
           }},
          {"DAC mask", [] { Out(0x3C6, 0x7F); }},
          {"attribute mode control", [] { Attr(0x30, 0x61); }},
          {"palette handed to the host",
           [] {
             In(0x3DA);
             Out(0x3C0, 0x00);
           }},
          {"palette register", [] { Out(0x3C0, 0x3F); }},
          {"palette back to the display",
           [] {
             In(0x3DA);
             Out(0x3C0, 0x20);
           }},
          {"CRTC offset", [] { Crtc(0x13, 0x50); }},
          {"CRTC line compare", [] { Crtc(0x18, 0x80); }},
          {"CRTC max scan line", [] { Crtc(0x09, 0x40); }},
          {"Sequencer screen off", [] { Seq(0x01, 0x21); }},
          {"Sequencer character maps", [] { Seq(0x03, 0x05); }},
          {"Graphics Controller shift mode", [] { Gc(0x05, 0x20); }},
          {"start address latched at retrace", [this] { Frames(1); }, [] { Crtc(0x0C, 0x10); }},
          {"panning latched at retrace", [this] { Frames(1); }, [] { Attr(0x33, 0x02); }},
          {"BIOS clear", [this] { vga().ClearMemory(); }},
          {"BIOS plane load",
           [this] {
             vga().LoadPlane(2, 0, std::vector<uint8_t>{1, 2, 3});
           }},
          {"direct poke", [this] { vga().state_for_test().crtc[0x13] = 0x28; }},
      });
}

TEST_F(PictureKeyTest, TextBlinkMovesTheKeyEveryEightFrames) {
  SetMode(kMode03);
  ExpectKeyMoves(true, {
                           {"cursor location", [] { Crtc(0x0F, 0x05); }},
                           {"cursor shape", [] { Crtc(0x0A, 0x06); }},
                           {"the cursor's and characters' blink", [this] { Frames(8); }},
                       });
  // With the cursor off and blinking characters off nothing in text blinks.
  Crtc(0x0A, 0x20);
  Attr(0x30, 0x04);
  ExpectKeyMoves(false, {{"eight frames", [this] { Frames(8); }}});
}

TEST_F(PictureKeyTest, WhatScanOutNeverSeesLeavesTheKey) {
  Unchained();
  WriteMem8(FarPtr{0xA000, 0}, 0x44);
  Frames(1);  // the mode's panning (0, after the text mode's 8) latched at its first retrace
  ExpectKeyMoves(false,
                 {
                     {"nothing", [] {}},
                     {"Map Mask data alone",
                      [] {
                        Out(0x3C4, 0x02);
                        Out(0x3C5, 0x01);
                        Out(0x3C5, 0x0F);
                      }},
                     {"Sequencer index", [] { Out(0x3C4, 0x04); }},
                     {"Graphics Controller drawing registers",
                      [] {
                        for (uint8_t index : {0x00, 0x01, 0x03, 0x04, 0x08}) Gc(index, 0x03);
                      }},
                     {"memory reads",
                      [] {
                        for (uint16_t at : {0, 1, 2}) ReadMem8(FarPtr{0xA000, at});
                      }},
                     {"status and register reads",
                      [] {
                        In(0x3DA);
                        ReadCrtc(0x13);
                        ReadSeq(0x01);
                        In(0x3C9);
                      }},
                     {"a CRTC register written as it is", [] { Crtc(0x13, 0x28); }},
                     {"frames of a graphics mode", [this] { Frames(20); }},
                     {"the state read", [this] { static_cast<void>(vga().state().vram[0]); }},
                 });
}

}  // namespace
}  // namespace platform::vga
