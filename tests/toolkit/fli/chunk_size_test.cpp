// Chunks that claim fewer bytes than their own 6-byte header: in a frame read
// whole and in one read from the stream (64 KB or more), each ends the frame
// with FliError before anything of it is decoded, and the next frame plays.
#include <gtest/gtest.h>

#include "tests/toolkit/fli/fli_pc.h"

namespace fli_testing {
namespace {

class ChunkSizeTest : public FliPc {};

TEST_F(ChunkSizeTest, AChunkSmallerThanItsHeaderEndsTheFrame) {
  Bytes colours;  // entry 1 bright: shows whether a colour chunk was decoded
  Put16(colours, 1);
  colours.insert(colours.end(), {1, 1, 40, 41, 42});
  const Bytes colour_chunk = Chunk(11, colours);
  Bytes marker_colours;
  Put16(marker_colours, 1);
  marker_colours.insert(marker_colours.end(), {2, 1, 7, 8, 9});
  const Bytes marker = Block(Chunk(11, marker_colours), 1);
  for (const bool stream : {false, true}) {
    for (uint32_t size = 1; size <= 5; ++size) {
      SCOPED_TRACE(std::string(stream ? "stream mode" : "whole frame") + ", chunk size " +
                   std::to_string(size));
      // A black chunk with the short size, then a colour chunk; a frame read
      // from the stream is padded to 64 KB.
      Bytes bad = Chunk(13, {});
      bad[0] = static_cast<uint8_t>(size);
      Bytes body = Concat({bad, colour_chunk});
      if (stream) body.resize(0x10000, 0);
      const Bytes file = Concat({FileHeader(0xAF12, 2, 320, 200, 0), Block(body, 2), marker});
      WriteFile("S.FLC", file);
      FliFile f;
      FliOpen(f, "S.FLC", 4096);
      ASSERT_EQ(f.Flags, 0);
      ClearDac();
      platform::Out(0x3C4, 2);
      platform::Out(0x3C5, 0x0F);
      platform::FillMem8(platform::FarPtr{0xA000, 0}, 0x10000, 0x5A);
      FliPlayFrame(f, nullptr);
      EXPECT_EQ(f.Flags, FliError) << "nothing decoded, the frame ends";
      EXPECT_EQ(f.Stream.status(), 0) << "no read past the file";
      EXPECT_EQ(Dac()[3], 0) << "the colour chunk after the short one is not decoded";
      EXPECT_EQ(Pixel(0, 0), 0x5A) << "the black chunk is not decoded";
      FliPlayFrame(f, nullptr);
      EXPECT_EQ(f.Flags, FliPaletteChanged) << "the next frame plays";
      EXPECT_EQ(Dac()[6], 7);
      FliClose(f);
    }
  }
}

}  // namespace
}  // namespace fli_testing
