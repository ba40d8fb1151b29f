// Frames and chunks of 64 KB or more, read piecewise from the stream: they
// decode as their small counterparts do; a read that fails inside a chunk
// gives the decoder zeros and the call FliError at its end.
#include <gtest/gtest.h>

#include "tests/toolkit/fli/fli_pc.h"
#include "tests/toolkit/fli/sample_frames.h"

namespace fli_testing {
namespace {

class StreamModeTest : public FliPc {
 protected:
  struct Shown {
    Bytes picture;
    std::array<uint8_t, 768> dac;
    uint8_t flags;
  };
  std::vector<Shown> PlayAll(const Bytes& file, int calls) {
    WriteFile("S.FLC", file);
    FliFile f;
    FliOpen(f, "S.FLC", 65535);
    EXPECT_EQ(f.Flags, 0);
    ClearDac();
    std::vector<Shown> shown;
    for (int i = 0; i < calls; ++i) {
      FliPlayFrame(f, nullptr);
      shown.push_back({Picture(320, 200), Dac(), f.Flags});
    }
    FliClose(f);
    return shown;
  }
};

TEST_F(StreamModeTest, BigFramesAndChunksShowWhatSmallOnesShow) {
  const std::vector<flic::Frame> frames = SampleFrames();
  flic::Options small;
  const int calls = 1 + 3 * static_cast<int>(frames.size());  // two loops past the ring frame
  const std::vector<Shown> expect = PlayAll(flic::Encode(frames, small).bytes, calls);
  struct Case {
    const char* what;
    bool big_frames, big_chunks;
  } cases[] = {
      {"frames of 64 KB", true, false}, {"chunks of 64 KB", false, true}, {"both", true, true}};
  for (const Case& c : cases) {
    flic::Options o;
    o.big_frames = c.big_frames;
    o.big_chunks = c.big_chunks;
    const std::vector<Shown> got = PlayAll(flic::Encode(frames, o).bytes, calls);
    for (int i = 0; i < calls; ++i) {
      ASSERT_EQ(got[i].picture, expect[i].picture) << c.what << ", call " << i + 1;
      ASSERT_EQ(got[i].dac, expect[i].dac) << c.what << ", call " << i + 1;
      EXPECT_EQ(got[i].flags & FliError, 0) << c.what << ", call " << i + 1;
    }
  }
}

TEST_F(StreamModeTest, AReadFailingInsideABigChunkGivesZerosAndFliErrorAtTheEnd) {
  const std::vector<flic::Frame> frames = SampleFrames();
  flic::Options o;
  o.big_chunks = true;
  const flic::Encoded e = flic::Encode(frames, o);
  // Frame 2 is one padded byte-run chunk; cut the file half-way into its lines.
  ASSERT_EQ(e.frames[1].chunk_types, (std::vector<uint16_t>{15}));
  bool possible = false;
  const size_t run_bytes =
      flic::EncodePicture(15, nullptr, frames[1].pixels, 320, 200, possible).size();
  ASSERT_TRUE(possible);
  const size_t data_at = 128 + e.frames[0].size + 16 + 6;
  const Bytes cut(e.bytes.begin(), e.bytes.begin() + static_cast<long>(data_at + run_bytes / 2));
  const std::vector<Shown> got = PlayAll(cut, 3);
  EXPECT_EQ(got[0].flags & FliError, 0);
  EXPECT_EQ(got[1].flags, FliError | FliPictureChanged) << "decoded to the end, then the error";
  EXPECT_EQ(Bytes(got[1].picture.begin(), got[1].picture.begin() + 320),
            Bytes(frames[1].pixels.begin(), frames[1].pixels.begin() + 320))
      << "line 0 lies before the cut";
  EXPECT_EQ(Bytes(got[1].picture.end() - 320, got[1].picture.end()),
            Bytes(frames[0].pixels.end() - 320, frames[0].pixels.end()))
      << "line 199 lies after it: zero packets, the old picture stays";
  EXPECT_EQ(got[2].flags, FliError) << "the error sticks";
  EXPECT_EQ(got[2].picture, got[1].picture);
}

TEST_F(StreamModeTest, BigByteDeltaAndUnknownChunksArePassedOver) {
  Bytes delta;
  Put16(delta, 0);  // line 0
  Put16(delta, 1);
  delta.insert(delta.end(), {1, 0, 0xFC, 9});  // four pixels of colour 9
  delta.resize(70000, 0);
  Bytes colours;
  Put16(colours, 1);
  colours.insert(colours.end(), {0, 1, 7, 8, 9});
  const Bytes frame =
      Block(Concat({Chunk(12, delta), Chunk(99, Bytes(66000, 5)), Chunk(11, colours)}), 3);
  const std::vector<Shown> got =
      PlayAll(Concat({FileHeader(0xAF12, 1, 320, 200, 0), frame, frame}), 1);
  EXPECT_EQ(got[0].flags, FliError | FliPictureChanged | FliPaletteChanged);
  EXPECT_EQ(got[0].picture, Bytes(320 * 200, 0)) << "the byte delta drew nothing";
  EXPECT_EQ(got[0].dac[0], 7) << "the chunk after both was found and decoded";
  EXPECT_EQ(got[0].dac[2], 9);
}

}  // namespace
}  // namespace fli_testing
