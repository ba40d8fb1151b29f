// The file and frame structure: the header into the record, finding frames,
// the ring frame and the loop back, the Flags of every outcome.
#include <gtest/gtest.h>

#include "platform/runtime/heap.h"
#include "tests/toolkit/fli/fli_pc.h"

namespace fli_testing {
namespace {

// A COLOR_64 chunk that sets DAC entry 0 to (n, 0, 0): which frame was played.
Bytes Marker(uint8_t n) {
  Bytes data;
  Put16(data, 1);
  data.insert(data.end(), {0, 1, n, 0, 0});
  return Chunk(11, data);
}
Bytes MarkerFrame(uint8_t n) { return Block(Marker(n), 1); }

class PlayerTest : public FliPc {
 protected:
  uint8_t PlayedMarker() { return Dac()[0]; }
};

TEST_F(PlayerTest, HeaderFieldsAndSpeedInMilliseconds) {
  struct Case {
    const char* what;
    uint16_t magic;
    uint16_t speed;
    uint16_t expect_speed;
  } cases[] = {
      {"FLI speed 5 in 1/70 s", 0xAF11, 5, 71},
      {"FLI speed 655: still exact", 0xAF11, 655, 9357},
      {"FLI speed 700: the product keeps 16 bits", 0xAF11, 700,
       static_cast<uint16_t>(70000 % 65536 / 7)},
      {"FLC speed 40 ms", 0xAF12, 40, 40},
  };
  for (const Case& c : cases) {
    WriteFile("H.FLI", Concat({FileHeader(c.magic, 7, 320, 200, c.speed), MarkerFrame(1)}));
    FliFile f;
    f.CurrentFrame = 9;
    FliOpen(f, "H.FLI", 512);
    EXPECT_EQ(f.Flags, 0) << c.what;
    EXPECT_EQ(f.FileName, "H.FLI") << c.what;
    EXPECT_EQ(f.Frames, 7) << c.what;
    EXPECT_EQ(f.Width, 320) << c.what;
    EXPECT_EQ(f.Height, 200) << c.what;
    EXPECT_EQ(f.Speed, c.expect_speed) << c.what;
    EXPECT_EQ(f.CurrentFrame, 0) << c.what;
    FliClose(f);
  }
}

TEST_F(PlayerTest, OpenFailures) {
  WriteFile("BADMAGIC.FLI", Concat({FileHeader(0xAF13, 1, 320, 200, 5), MarkerFrame(1)}));
  WriteFile("SHORT.FLI", Bytes{0, 0, 0, 0, 0x11, 0xAF, 1, 0});
  const uint32_t free_before = platform::runtime::MemAvail();
  {
    FliFile f;
    f.FileName = "old";
    FliOpen(f, "MISSING.FLI", 512);
    EXPECT_EQ(f.Flags, FliError);
    EXPECT_EQ(f.FileName, "old") << "set only when the open succeeds";
    FliClose(f);
  }
  {
    FliFile f;
    f.CurrentFrame = 4;
    FliOpen(f, "BADMAGIC.FLI", 512);
    EXPECT_EQ(f.Flags, FliError);
    EXPECT_EQ(f.CurrentFrame, 0);
    EXPECT_EQ(f.Stream.status(), 0) << "the stream stays open";
    FliClose(f);
  }
  {
    FliFile f;
    FliOpen(f, "SHORT.FLI", 512);
    EXPECT_EQ(f.Flags, FliError) << "too short for the header";
    FliClose(f);
  }
  EXPECT_EQ(platform::runtime::MemAvail(), free_before) << "every buffer given back";
}

TEST_F(PlayerTest, ThreeFramesLoopThroughTheRingFrame) {
  // A prefix block (not F1FAh) before the first frame is passed over, on the
  // first pass and when rewinding.
  Bytes prefix = Block(Bytes(40, 0xAB), 3, 0xF100);
  WriteFile("LOOP.FLC", Concat({FileHeader(0xAF12, 3, 320, 200, 10), prefix, MarkerFrame(1),
                                MarkerFrame(2), MarkerFrame(3), MarkerFrame(4)}));
  FliFile f;
  FliOpen(f, "LOOP.FLC", 1024);
  ASSERT_EQ(f.Flags, 0);
  const uint8_t expect[] = {1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2};
  const uint16_t current[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2};
  for (size_t i = 0; i < std::size(expect); ++i) {
    FliPlayFrame(f, nullptr);
    EXPECT_EQ(f.Flags, FliPaletteChanged) << "call " << i + 1;
    EXPECT_EQ(PlayedMarker(), expect[i]) << "call " << i + 1;
    EXPECT_EQ(f.CurrentFrame, current[i]) << "call " << i + 1;
  }
  FliClose(f);
}

TEST_F(PlayerTest, FlagsOfAFrame) {
  Bytes run;  // byte run of a 4x2 animation: two lines of one run each
  run.insert(run.end(), {1, 4, 9, 1, 4, 9});
  struct Case {
    const char* what;
    Bytes frame;
    uint8_t flags;
  } cases[] = {
      {"no chunks", Block({}, 0), 0},
      {"colours and a byte run", Block(Concat({Marker(5), Chunk(15, run)}), 2),
       FliPaletteChanged | FliPictureChanged},
      {"an unknown chunk type before colours: passed over",
       Block(Concat({Chunk(18, Bytes(30, 1)), Marker(5)}), 2), FliError | FliPaletteChanged},
      {"more chunks than the body holds", Block(Marker(5), 2), FliError | FliPaletteChanged},
  };
  for (const Case& c : cases) {
    WriteFile("F.FLC", Concat({FileHeader(0xAF12, 1, 4, 2, 0), c.frame}));
    FliFile f;
    FliOpen(f, "F.FLC", 512);
    ClearDac();
    FliPlayFrame(f, nullptr);
    EXPECT_EQ(f.Flags, c.flags) << c.what;
    EXPECT_EQ(PlayedMarker(), (c.flags & FliPaletteChanged) ? 5 : 0) << c.what;
    FliClose(f);
  }
}

TEST_F(PlayerTest, AFrameOf65535BytesIsReadWhole) {
  // Colours, then a copy chunk padded so that the frame is 65535 bytes.
  Bytes copy(65535 - 16 - Marker(6).size() - 6, 0);
  for (size_t k = 0; k < copy.size(); ++k) copy[k] = static_cast<uint8_t>(k % 251);
  const Bytes frame = Block(Concat({Marker(6), Chunk(16, copy)}), 2);
  ASSERT_EQ(frame.size(), 65535u);
  WriteFile("BIG.FLC", Concat({FileHeader(0xAF12, 1, 320, 200, 0), frame, MarkerFrame(7)}));
  FliFile f;
  FliOpen(f, "BIG.FLC", 65535);
  FliPlayFrame(f, nullptr);
  EXPECT_EQ(f.Flags, FliPaletteChanged | FliPictureChanged);
  EXPECT_EQ(PlayedMarker(), 6);
  EXPECT_EQ(pc().vga().PeekPlane(3, 15999), copy[63999]);
  FliPlayFrame(f, nullptr);
  EXPECT_EQ(PlayedMarker(), 7) << "the next block found after the big one";
  FliClose(f);
}

TEST_F(PlayerTest, ATruncatedFrameLeavesTheScreenAndTheErrorSticks) {
  Bytes second = MarkerFrame(2);
  second.resize(second.size() - 3);
  WriteFile("CUT.FLC", Concat({FileHeader(0xAF12, 2, 320, 200, 0), MarkerFrame(1), second}));
  FliFile f;
  FliOpen(f, "CUT.FLC", 512);
  FliPlayFrame(f, nullptr);
  EXPECT_EQ(f.Flags, FliPaletteChanged);
  FliPlayFrame(f, nullptr);
  EXPECT_EQ(f.Flags, FliError);
  EXPECT_EQ(PlayedMarker(), 1) << "nothing of the cut frame decoded";
  for (int i = 0; i < 3; ++i) {
    FliPlayFrame(f, nullptr);
    EXPECT_EQ(f.Flags, FliError) << "call " << i;
  }
  EXPECT_EQ(PlayedMarker(), 1);
  FliClose(f);
}

TEST_F(PlayerTest, TheFrameBufferIsGivenBackAfterEveryCall) {
  WriteFile("M.FLC", Concat({FileHeader(0xAF12, 1, 320, 200, 0), MarkerFrame(1), MarkerFrame(1)}));
  FliFile f;
  FliOpen(f, "M.FLC", 2048);
  const uint32_t free_open = platform::runtime::MemAvail();
  for (int i = 0; i < 4; ++i) {
    FliPlayFrame(f, nullptr);
    EXPECT_EQ(platform::runtime::MemAvail(), free_open) << "call " << i;
  }
  FliClose(f);
}

}  // namespace
}  // namespace fli_testing
