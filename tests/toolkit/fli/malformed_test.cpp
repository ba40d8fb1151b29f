// Malformed files (Pillow's fuzzing finds, cut and damaged files of our own)
// end cleanly: no crash, no endless loop, every write inside the active page,
// and the Flags each call gives.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "platform/runtime/heap.h"
#include "tests/support/files.h"
#include "tests/toolkit/fli/fli_pc.h"
#include "tests/toolkit/fli/sample_frames.h"

namespace fli_testing {
namespace {

class MalformedTest : public FliPc {
 protected:
  // The Flags of the open and of up to `calls` frames, as "open:1" or
  // "open:0 6 1 1": playback stops at the first error that sticks.
  std::string Play(const Bytes& file, int calls = 12) {
    WriteFile("BAD.FLI", file);
    return PlayName("BAD.FLI", calls);
  }
  std::string PlayName(const std::string& name, int calls = 12) {
    const uint32_t free_before = platform::runtime::MemAvail();
    // Page 1 of the 320x200 mode is active; pages 0 and 2 must stay as they are.
    SetActivePage(1);
    platform::Out(0x3C4, 2);
    platform::Out(0x3C5, 0x0F);
    platform::FillMem8(platform::FarPtr{0xA000, 0}, 0x10000, 0x5A);
    FliFile f;
    FliOpen(f, name, 4096);
    std::ostringstream out;
    out << "open:" << int{f.Flags};
    if (f.Flags == 0) {
      for (int i = 0; i < calls; ++i) {
        FliPlayFrame(f, nullptr);
        out << ' ' << int{f.Flags};
        if (f.Stream.status() != 0) break;
      }
    }
    FliClose(f);
    EXPECT_EQ(platform::runtime::MemAvail(), free_before) << name << ": every buffer given back";
    for (int p = 0; p < 4; ++p) {
      for (uint32_t at : {0u, 15999u, 32000u, 47999u, 48000u, 65535u}) {
        EXPECT_EQ(pc().vga().PeekPlane(p, at), 0x5A) << name << ": plane " << p << " byte " << at;
      }
    }
    return out.str();
  }
};

// Every .fli/.flc of Pillow's test images but the sound 2422.flc. Most claim a
// first frame far larger than the file: it cannot be read whole, so nothing is
// decoded. hopper*.fli are one byte short of their frame's size.
TEST_F(MalformedTest, PillowFilesFailCleanly) {
  struct Case {
    const char* file;
    const char* flags;
  } cases[] = {
      {"crash-5762152299364352.fli", "open:0 1"},
      {"fli_oob/02r/02r00.fli", "open:0 1"},
      {"fli_oob/02r/others/02r01.fli", "open:0 5"},  // stream mode: black, then a copy of zeros
      {"fli_oob/02r/others/02r02.fli", "open:0 5"},
      {"fli_oob/02r/others/02r03.fli", "open:0 1 1"},  // a chunk of size 0 ends the frame
      {"fli_oob/02r/others/02r04.fli", "open:0 1"},
      {"fli_oob/03r/03r00.fli", "open:0 1"},
      {"fli_oob/03r/others/03r01.fli", "open:0 1"},
      {"fli_oob/03r/others/03r02.fli", "open:0 1"},
      {"fli_oob/03r/others/03r03.fli", "open:0 1"},
      {"fli_oob/03r/others/03r04.fli", "open:0 1"},
      {"fli_oob/03r/others/03r05.fli", "open:0 1"},
      {"fli_oob/03r/others/03r06.fli", "open:0 1"},
      {"fli_oob/03r/others/03r07.fli", "open:0 1"},
      {"fli_oob/03r/others/03r08.fli", "open:0 1"},
      {"fli_oob/03r/others/03r09.fli", "open:0 1"},
      {"fli_oob/03r/others/03r10.fli", "open:0 3 1"},  // colours past the body, then no frame
      {"fli_oob/03r/others/03r11.fli", "open:0 3 1"},
      {"fli_oob/04r/04r00.fli", "open:0 1"},
      {"fli_oob/04r/initial.fli", "open:0 5 1"},
      {"fli_oob/04r/others/04r01.fli", "open:0 1"},
      {"fli_oob/04r/others/04r02.fli", "open:0 1"},
      {"fli_oob/04r/others/04r03.fli", "open:0 1"},
      {"fli_oob/04r/others/04r04.fli", "open:0 1"},
      {"fli_oob/04r/others/04r05.fli", "open:0 1"},
      {"fli_oob/05r/05r00.fli", "open:0 1"},
      {"fli_oob/05r/others/05r01.fli", "open:0 1"},
      {"fli_oob/05r/others/05r02.fli", "open:0 1"},
      {"fli_oob/05r/others/05r03.fli", "open:0 1"},
      {"fli_oob/05r/others/05r04.fli", "open:0 1"},
      {"fli_oob/05r/others/05r05.fli", "open:0 1 1"},
      {"fli_oob/05r/others/05r06.fli", "open:0 1"},
      {"fli_oob/05r/others/05r07.fli", "open:0 1"},
      {"fli_oob/06r/06r00.fli", "open:0 1"},
      {"fli_oob/06r/others/06r01.fli", "open:0 1"},
      {"fli_oob/06r/others/06r02.fli", "open:0 1"},
      {"fli_oob/06r/others/06r03.fli", "open:0 1"},
      {"fli_oob/06r/others/06r04.fli", "open:0 1"},
      {"fli_overflow.fli", "open:0 5 1"},  // black and run clipped to the page, then a huge block
      {"hopper.fli", "open:0 1"},
      {"hopper_palette_chunk_second.fli", "open:0 1"},
      {"timeout-9139147ce93e20eb14088fe238e541443ffd64b3.fli", "open:0 1 1"},
      {"timeout-bff0a9dc7243a8e6ede2408d2ffa6a9964698b87.fli", "open:0 1 1"},
  };
  UNCHAINED_REQUIRE_TESTDATA(fli, "fli");
  for (const Case& c : cases) {
    fs::copy_file(fli / "pillow" / c.file, dir_ / "P.FLI", fs::copy_options::overwrite_existing);
    EXPECT_EQ(PlayName("P.FLI"), c.flags) << c.file;
  }
}

// The player neither refuses nor clips an animation wider than the page's
// lines: its lines are laid at the page's line width. What it writes still
// stays inside the page: lines past its end are dropped.
TEST_F(MalformedTest, A640x480AnimationIn320x200StaysInsideThePage) {
  UNCHAINED_REQUIRE_TESTDATA(fli, "fli");
  fs::copy_file(fli / "fate" / "jj00c2.fli", dir_ / "J.FLI");
  EXPECT_EQ(PlayName("J.FLI", 30),
            "open:0 6 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4");
}

// The same with an animation of our own: the first frame brings colours and a
// picture, every later one a picture; all of it inside page 1.
TEST_F(MalformedTest, Our640x480AnimationIn320x200StaysInsideThePage) {
  EXPECT_EQ(Play(Wide640x480Animation(), 8), "open:0 6 4 4 4 4 4 4 4");
}

TEST_F(MalformedTest, DamagedFilesOfOurOwn) {
  const Bytes header = FileHeader(0xAF12, 1, 320, 200, 0);
  Bytes colours;
  Put16(colours, 1);
  colours.insert(colours.end(), {0, 1, 9, 9, 9});
  const Bytes marker = Block(Chunk(11, colours), 1);
  Bytes zero_block(16, 0);  // size 0, magic 0: taken as an empty block
  Bytes tiny_frame = Block({}, 0);
  tiny_frame[0] = 3;  // a frame size below its header's
  Bytes zero_chunk = Chunk(13, {});
  zero_chunk[0] = 0;
  Bytes wrapping = Chunk(13, {});
  wrapping[0] = 0xF0;  // 65520: past the body, would wrap to offset 0 again
  wrapping[1] = 0xFF;
  Bytes far_delta;
  Put16(far_delta, 60000);  // first line far below the page
  Put16(far_delta, 2);
  far_delta.insert(far_delta.end(), {1, 0, 0x81, 4, 1, 0, 0x81, 4});
  Bytes deep_skip;
  Put16(deep_skip, 3);
  Put16(deep_skip, 0x10000 - 150);  // to line 150 of page 1, then past its end
  deep_skip.insert(deep_skip.end(), {1, 0, 0, 0x81, 6});
  Put16(deep_skip, 0x10000 - 100);
  deep_skip.insert(deep_skip.end(), {1, 0, 0, 0x81, 6});
  Put16(deep_skip, 0xC000);
  deep_skip.insert(deep_skip.end(), {1, 0, 0, 0x81, 6});
  Bytes many_packets;
  Put16(many_packets, 0xFFFF);  // 65535 colour packets, data for one
  many_packets.insert(many_packets.end(), {0, 1, 1, 2, 3});
  struct Case {
    const char* what;
    Bytes file;
    const char* flags;
  } cases[] = {
      {"a block of size 0 before the frame", Concat({header, zero_block, marker}), "open:0 2 1"},
      {"a frame of size 3, then the ring frame for ever", Concat({header, tiny_frame, marker}),
       "open:0 0 2 2 2 2 2 2 2 2 2 2 2"},
      {"65535 chunks of size 0", Concat({header, Block(zero_chunk, 0xFFFF)}), "open:0 1 1"},
      {"a chunk whose size wraps the offset",
       Concat({header, Block(Concat({wrapping, Chunk(11, colours)}), 0xFFFF)}), "open:0 5 1"},
      {"a byte delta below the page", Concat({header, Block(Chunk(12, far_delta), 1)}),
       "open:0 4 1"},
      {"word delta skips past the page", Concat({header, Block(Chunk(7, deep_skip), 1)}),
       "open:0 4 1"},
      {"black of a 4096x4096 animation",
       Concat({FileHeader(0xAF12, 1, 4096, 4096, 0), Block(Chunk(13, {}), 1)}), "open:0 4 1"},
      {"copy of 10 bytes", Concat({header, Block(Chunk(16, Bytes(10, 3)), 1)}), "open:0 4 1"},
      {"colour packets beyond the data", Concat({header, Block(Chunk(4, many_packets), 1)}),
       "open:0 2 1"},
      {"the file ends inside the first frame's header", Concat({header, Bytes(10, 0)}), "open:0 1"},
      {"a frame claiming 4 GB",
       Concat(
           {header, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFA, 0xF1, 1, 0}, Bytes(8, 0), Chunk(13, {})}),
       "open:0 4 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.file), c.flags) << c.what;
}

}  // namespace
}  // namespace fli_testing
