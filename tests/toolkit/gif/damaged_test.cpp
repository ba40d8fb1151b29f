// Real pictures damaged on purpose: cut at many lengths and with bytes of
// their compressed data changed. The decoder sees every kind of bad code,
// sub-block size and early end; each load must end with a result, the heap
// as it was and nothing written outside the rows of the picture.
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/files.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

struct Picture {
  const char* file;
  uint16_t width;
  uint16_t height;
};

// Our own: the demos' pictures, written by giflib's encoder at build time.
const Picture kOwnPictures[] = {
    {"FINDDEMO.GIF", 320, 102},
    {"SVGAPAGE.GIF", 640, 200},
};
// Other projects': 256-colour pictures with code size 8 that Pillow decodes,
// under the corpus's gif folder.
const Picture kOtherPictures[] = {
    {"pillow/hopper.gif", 128, 128},
    {"giflib/pic/x-trans.gif", 100, 100},
    {"image-gif/tests/samples/interlaced.gif", 540, 330},
};

struct PictureSet {
  std::filesystem::path dir;
  std::vector<Picture> pictures;
};
PictureSet OwnPictures() {
  return {UNCHAINED_DATA_DIR, {std::begin(kOwnPictures), std::end(kOwnPictures)}};
}
std::optional<PictureSet> OtherPictures() {
  const std::optional<std::filesystem::path> corpus = support::TestdataDir();
  if (!corpus) return std::nullopt;
  return PictureSet{*corpus / "gif", {std::begin(kOtherPictures), std::end(kOtherPictures)}};
}

// The position of the first data sub-block, from a plain walk of the blocks.
uint32_t DataPosition(const Bytes& f) {
  uint32_t pos = 13;
  if (f[10] & 0x80) pos += 3u << ((f[10] & 7) + 1);
  while (pos < f.size()) {
    if (f[pos] == 0x21) {
      pos += 2;
      while (pos < f.size() && f[pos] != 0) pos += f[pos] + 1u;
      ++pos;
    } else if (f[pos] == 0x2C) {
      uint32_t p = pos + 10;
      if (f[pos + 9] & 0x80) p += 3u << ((f[pos + 9] & 7) + 1);
      return p + 1;
    } else {
      ++pos;
    }
  }
  return 0;
}

class DamagedGif : public GifFixture {
 protected:
  // Loads a damaged copy; checks the heap and, while the image descriptor is
  // intact, that the memory past the picture's rows stays 0.
  uint8_t LoadDamaged(const Bytes& bytes, const Picture& pic, bool descriptor_intact = true) {
    ScreenState.LineWidth = pic.width;
    Put("D.GIF", bytes);
    const HeapView heap = HeapView::Now();
    const uint8_t result = Load("D.GIF");
    EXPECT_EQ(HeapView::Now(), heap);
    if (!descriptor_intact) return result;
    // Rows end width / 4 bytes apart; the bytes after the last row stay 0.
    const uint32_t end = pic.height * (pic.width / 4u) + 1;
    for (int p = 0; p < 4; ++p) {
      for (uint32_t i = end; i < end + 64; ++i) {
        if (Peek(p, i) != 0) {
          ADD_FAILURE() << "plane " << p << " byte " << i << " written";
          return result;
        }
      }
    }
    return result;
  }
  void CutAtManyLengths(const PictureSet& set);
  void ChangedBytesInTheCompressedData(const PictureSet& set);
  void ChangedBytesAnywhere(const PictureSet& set);
};

void DamagedGif::CutAtManyLengths(const PictureSet& set) {
  for (const Picture& pic : set.pictures) {
    const Bytes whole = ReadHostFile((set.dir / pic.file).string());
    ASSERT_GT(whole.size(), 100u) << pic.file;
    const uint32_t data = DataPosition(whole);
    ASSERT_GT(data, 0u) << pic.file;
    StartPc();
    TakeTheLoadersBlocksOnce();
    for (uint32_t len = 0; len < whole.size();
         len += 1 + static_cast<uint32_t>(whole.size() / 41)) {
      const uint8_t result = LoadDamaged(Bytes(whole.begin(), whole.begin() + len), pic);
      SCOPED_TRACE(std::string(pic.file) + " cut at " + std::to_string(len));
      EXPECT_LE(result, kGifUnsupported);
      // Once the decoding has begun, the end of the file is no read error.
      if (len > data + 1) {
        EXPECT_TRUE(result == kGifOk || result == kGifNoPicture) << int(result);
      }
      if (len < data - 1) {
        EXPECT_NE(result, kGifOk);
      }
    }
  }
}

void DamagedGif::ChangedBytesInTheCompressedData(const PictureSet& set) {
  std::mt19937 rng(20261222);
  for (const Picture& pic : set.pictures) {
    const Bytes whole = ReadHostFile((set.dir / pic.file).string());
    ASSERT_GT(whole.size(), 100u) << pic.file;
    const uint32_t data = DataPosition(whole);
    ASSERT_GT(data, 0u) << pic.file;
    StartPc();
    TakeTheLoadersBlocksOnce();
    int refused = 0;
    const int mutants = pic.width * pic.height > 50000 ? 20 : 60;  // fewer of the large one
    for (int n = 0; n < mutants; ++n) {
      Bytes b = whole;
      const int changes = 1 + static_cast<int>(rng() % 8);
      for (int c = 0; c < changes; ++c) {
        const uint32_t at = data + rng() % (static_cast<uint32_t>(whole.size()) - data);
        b[at] = static_cast<uint8_t>(rng());
      }
      const uint8_t result = LoadDamaged(b, pic);
      EXPECT_TRUE(result == kGifOk || result == kGifNoPicture)
          << pic.file << " mutant " << n << ": " << int(result);
      refused += result == kGifNoPicture;
    }
    // Random bytes in LZW data nearly always make a code beyond the table somewhere.
    EXPECT_GT(refused, 0) << pic.file;
  }
}

void DamagedGif::ChangedBytesAnywhere(const PictureSet& set) {
  std::mt19937 rng(7);
  for (const Picture& pic : set.pictures) {
    const Bytes whole = ReadHostFile((set.dir / pic.file).string());
    ASSERT_GT(whole.size(), 100u) << pic.file;
    const int mutants = pic.width * pic.height > 50000 ? 15 : 40;
    for (int n = 0; n < mutants; ++n) {
      Bytes b = whole;
      const uint32_t at = rng() % static_cast<uint32_t>(std::min<size_t>(whole.size(), 1200));
      b[at] = static_cast<uint8_t>(rng());
      StartPc();
      TakeTheLoadersBlocksOnce();
      const uint8_t result = LoadDamaged(b, pic, false);
      EXPECT_LE(result, kGifUnsupported) << pic.file << " byte " << at;
    }
  }
}

TEST_F(DamagedGif, OurPicturesCutAtManyLengths) { CutAtManyLengths(OwnPictures()); }
TEST_F(DamagedGif, OurPicturesWithChangedBytesInTheCompressedData) {
  ChangedBytesInTheCompressedData(OwnPictures());
}
TEST_F(DamagedGif, OurPicturesWithChangedBytesAnywhere) { ChangedBytesAnywhere(OwnPictures()); }

TEST_F(DamagedGif, OtherProjectsPicturesCutAtManyLengths) {
  const auto set = OtherPictures();
  if (!set) GTEST_SKIP() << support::TestdataSkipReason();
  CutAtManyLengths(*set);
}
TEST_F(DamagedGif, OtherProjectsPicturesWithChangedBytesInTheCompressedData) {
  const auto set = OtherPictures();
  if (!set) GTEST_SKIP() << support::TestdataSkipReason();
  ChangedBytesInTheCompressedData(*set);
}
TEST_F(DamagedGif, OtherProjectsPicturesWithChangedBytesAnywhere) {
  const auto set = OtherPictures();
  if (!set) GTEST_SKIP() << support::TestdataSkipReason();
  ChangedBytesAnywhere(*set);
}

}  // namespace
}  // namespace gif_test
