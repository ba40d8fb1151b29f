// The player against ffmpeg's FLIC decoder: each frame we put into video
// memory and the DAC equals ffmpeg's frame (its palette shifted to 6 bits),
// through two loops of the ring frame, for files of our encoder that use every
// chunk type (also as 64 KB frames and chunks) and for real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/files.h"
#include "tests/toolkit/fli/ffmpeg_oracle.h"
#include "tests/toolkit/fli/fli_pc.h"
#include "tests/toolkit/fli/md5.h"
#include "tests/toolkit/fli/sample_frames.h"
#include "toolkit/modes.h"

namespace fli_testing {
namespace {

class OracleTest : public FliPc {
 protected:
  // Plays `name` from dir_: the first frame, the ring frame, then `loops`
  // more loops, each call compared with ffmpeg's frame of that position over
  // the part of the picture that the page holds. Returns the Flags of each call.
  std::vector<uint8_t> PlayAgainstFfmpeg(const std::string& name, int loops,
                                         std::vector<Bytes>* pictures = nullptr) {
    std::vector<uint8_t> flags;
    FliFile f;
    FliOpen(f, name, 65535);
    EXPECT_EQ(f.Flags, 0) << name;
    if (f.Flags != 0) return flags;
    const std::vector<DecodedFrame> ff = FfmpegFrames(dir_ / name, f.Width, f.Height);
    EXPECT_EQ(ff.size(), f.Frames + 1u) << name << ": ffmpeg gives the frames and the ring frame";
    if (ff.size() != f.Frames + 1u) return flags;
    const int w = std::min<int>(f.Width, ScreenState.LineWidth);
    const int h = std::min<int>(f.Height, ScreenState.PageHeight);
    ClearDac();
    const int n = f.Frames;
    const int calls = n + 1 + loops * n;
    for (int k = 1; k <= calls; ++k) {
      FliPlayFrame(f, nullptr);
      flags.push_back(f.Flags);
      const int at = k <= n + 1 ? k - 1 : 1 + (k - n - 2) % n;
      const Bytes ours = Picture(w, h);
      const Bytes theirs = Crop(ff[at].index, f.Width, w, h);
      if (ours != theirs) {
        size_t i = 0;
        while (ours[i] == theirs[i]) ++i;
        ADD_FAILURE() << name << " call " << k << " (ffmpeg frame " << at << "): pixel (" << i % w
                      << ", " << i / w << ") is " << int{ours[i]} << ", ffmpeg " << int{theirs[i]};
        break;
      }
      const auto dac = Dac();
      for (int e = 0; e < 768; ++e) {
        if (dac[e] != ff[at].rgb[e] >> 2) {
          ADD_FAILURE() << name << " call " << k << " (ffmpeg frame " << at << "): DAC entry "
                        << e / 3 << " component " << e % 3 << " is " << int{dac[e]} << ", ffmpeg "
                        << int{ff[at].rgb[e]} << " >> 2";
          FliClose(f);
          return flags;
        }
      }
      if (pictures && k <= n + 1) pictures->push_back(ours);
    }
    FliClose(f);
    return flags;
  }

  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
  }
};

TEST_F(OracleTest, EncodedFilesWithEveryChunkTypeAlsoAs64KBFramesAndChunks) {
  struct Case {
    const char* what;
    bool flc;
    bool big_frames;
    bool big_chunks;
  } cases[] = {
      {"FLC", true, false, false},
      {"FLI", false, false, false},
      {"FLC, every frame 64 KB or more", true, true, false},
      {"FLI, every picture chunk 64 KB or more", false, false, true},
      {"FLC, both", true, true, true},
  };
  const std::vector<flic::Frame> frames = SampleFrames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flic::Options o;
    o.flc = c.flc;
    o.speed = c.flc ? 50 : 4;
    o.big_frames = c.big_frames;
    o.big_chunks = c.big_chunks;
    const flic::Encoded e = flic::Encode(frames, o);
    std::vector<uint16_t> types;
    for (const auto& r : e.frames)
      types.insert(types.end(), r.chunk_types.begin(), r.chunk_types.end());
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    if (!c.big_chunks) {
      EXPECT_EQ(types, (std::vector<uint16_t>{4, 7, 11, 12, 13, 15, 16})) << "every chunk type";
    }
    if (c.big_frames) {
      for (const auto& r : e.frames) EXPECT_GE(r.size, 65536u);
    }
    WriteFile("ENC.FLC", e.bytes);
    const std::vector<uint8_t> flags = PlayAgainstFfmpeg("ENC.FLC", 2);
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i] & FliError, 0) << "call " << i + 1;
  }
}

TEST_F(OracleTest, KavelornLoopsLikeFfmpegPlaysIt) {
  fs::copy_file(fs::path(UNCHAINED_BIN_DIR) / ".." / "data" / "KAVELORN.FLI",
                dir_ / "KAVELORN.FLI");
  const std::vector<uint8_t> flags = PlayAgainstFfmpeg("KAVELORN.FLI", 2);
  ASSERT_FALSE(flags.empty());
  for (size_t i = 0; i < flags.size(); ++i) {
    EXPECT_EQ(flags[i], FliPaletteChanged | FliPictureChanged) << "call " << i + 1;
  }
}

// The published checksums: per frame the MD5 of the w x h indexes and of the
// 768-byte RGB palette, as ffmpeg's pal8 output holds them.
struct Published {
  std::vector<std::string> index_md5, palette_md5;
};
Published ReadPublished(const fs::path& path) {
  Published p;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int frame;
    std::string index, palette;
    fields >> frame >> index >> palette;
    p.index_md5.push_back(index);
    p.palette_md5.push_back(palette);
  }
  return p;
}

TEST_F(OracleTest, PublishedChecksumsAreFfmpegsPal8Frames) {
  UNCHAINED_REQUIRE_TESTDATA(kTestdata, "fli");
  for (const char* file : {"pillow/2422.flc", "fate/jj00c2.fli"}) {
    SCOPED_TRACE(file);
    const Published p = ReadPublished(kTestdata / (std::string(file) + ".ffmpeg-pal8-md5.txt"));
    const bool wide = std::string(file).find("jj00c2") != std::string::npos;
    const std::vector<DecodedFrame> ff =
        FfmpegFrames(kTestdata / file, wide ? 640 : 320, wide ? 480 : 200);
    ASSERT_EQ(ff.size(), p.index_md5.size());
    for (size_t i = 0; i < ff.size(); ++i) {
      EXPECT_EQ(Md5Hex(ff[i].index), p.index_md5[i]) << "frame " << i;
      EXPECT_EQ(Md5Hex(Bytes(ff[i].rgb.begin(), ff[i].rgb.end())), p.palette_md5[i])
          << "frame " << i;
    }
  }
}

TEST_F(OracleTest, Pillow2422FlcMatchesFfmpegAndThePublishedChecksums) {
  UNCHAINED_REQUIRE_TESTDATA(kTestdata, "fli");
  fs::copy_file(kTestdata / "pillow/2422.flc", dir_ / "2422.FLC");
  std::vector<Bytes> pictures;
  const std::vector<uint8_t> flags = PlayAgainstFfmpeg("2422.FLC", 2, &pictures);
  ASSERT_FALSE(flags.empty());
  // Frame 1 holds a postage-stamp chunk (type 18), unknown to the player.
  EXPECT_EQ(flags[0], FliError | FliPaletteChanged | FliPictureChanged);
  const Published p = ReadPublished(kTestdata / "pillow/2422.flc.ffmpeg-pal8-md5.txt");
  ASSERT_EQ(pictures.size(), p.index_md5.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(Md5Hex(pictures[i]), p.index_md5[i]) << "frame " << i;
  }
}

TEST_F(OracleTest, Our640x480IsClippedToThe640x400Page) {
  ASSERT_TRUE(InitSuperVga(0));
  WriteFile("WIDE.FLC", Wide640x480Animation());
  const std::vector<uint8_t> flags = PlayAgainstFfmpeg("WIDE.FLC", 2);
  ASSERT_EQ(flags.size(), 3u + 1 + 2 * 3);
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i] & FliError, 0) << "call " << i + 1;
}

TEST_F(OracleTest, Fate640x480IsClippedToThe640x400Page) {
  UNCHAINED_REQUIRE_TESTDATA(kTestdata, "fli");
  ASSERT_TRUE(InitSuperVga(0));
  ASSERT_EQ(ScreenState.LineWidth, 640);
  ASSERT_EQ(ScreenState.PageHeight, 400);
  fs::copy_file(kTestdata / "fate/jj00c2.fli", dir_ / "JJ00C2.FLI");
  const std::vector<uint8_t> flags = PlayAgainstFfmpeg("JJ00C2.FLI", 2);
  ASSERT_FALSE(flags.empty());
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i] & FliError, 0) << "call " << i + 1;
}

}  // namespace
}  // namespace fli_testing
