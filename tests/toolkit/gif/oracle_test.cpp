// LoadGif against decoders that are not ours. Pillow and giflib decode every
// file (gif_oracle.py, run by Debian's /usr/bin/python3); a plain walk of the
// file's blocks says which result the loader must give: 0 with every pixel in
// video memory equal to their decode and the palette equal to the file's table
// shifted to 6 bits, or the refusal's code with the screen, the palette and
// the heap as they were. Files come from other projects' test sets and from
// Pillow, ImageMagick, gifsicle, ffmpeg and an encoder in gif_oracle.py.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "tests/support/files.h"
#include "tests/toolkit/gif/gif_fixture.h"

namespace gif_test {
namespace {

namespace fs = std::filesystem;

using Facts = std::map<std::string, std::string>;

struct Entry {
  std::string file;
  Facts facts;
  fs::path raw, pal;  // the reference indices and the file's table, when there are any
};

class GifOracle : public GifFixture {
 protected:
  static void SetUpTestSuite() {
    work_ = fs::temp_directory_path() / ("unchained_gif_oracle_" + std::to_string(getpid()));
    fs::remove_all(work_);
    const std::string script = UNCHAINED_SOURCE_DIR "/tests/toolkit/gif/gif_oracle.py";
    const std::string gen = (work_ / "gen").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " generate " + gen).c_str()), 0);
    std::vector<std::string> files;
    {
      std::ifstream list(work_ / "gen" / "LIST");
      for (std::string line; std::getline(list, line);) files.push_back(line);
    }
    std::vector<std::string> found;
    if (const std::optional<fs::path> corpus = support::TestdataDir()) {
      for (const auto& e : fs::recursive_directory_iterator(*corpus / "gif")) {
        if (e.is_regular_file() && e.path().extension() == ".gif") found.push_back(e.path());
      }
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    {
      std::ofstream list(work_ / "all");
      for (const auto& f : files) list << f << "\n";
    }
    const std::string desc = (work_ / "desc").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " describe " + (work_ / "all").string() +
                           " " + desc)
                              .c_str()),
              0);
    entries_.clear();
    for (size_t n = 0; n < files.size(); ++n) {
      Entry e;
      e.file = files[n];
      std::ifstream txt(work_ / "desc" / (std::to_string(n) + ".txt"));
      for (std::string line; std::getline(txt, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) e.facts[line.substr(0, eq)] = line.substr(eq + 1);
      }
      e.raw = work_ / "desc" / (std::to_string(n) + ".raw");
      e.pal = work_ / "desc" / (std::to_string(n) + ".pal");
      entries_.push_back(e);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(work_); }

  // The result the loader must give, or -1 when only a clean load is asked for
  // (files whose data neither decoder takes, or stray bytes between blocks).
  static int Expected(const Facts& f, std::string& why) {
    auto has = [&](const char* k) { return f.count(k) != 0; };
    auto num = [&](const char* k) { return has(k) ? std::stol(f.at(k)) : -1; };
    if (f.at("signature") != "GIF") return why = "no GIF signature", 3;
    if (f.at("version") != "87a" && f.at("version") != "89a") return why = "version", 4;
    if (has("stray")) return why = "stray bytes between blocks", -1;
    std::stringstream labels(has("labels") ? f.at("labels") : "");
    for (std::string l; std::getline(labels, l, ',');) {
      if (l != "f9" && l != "fe" && l != "01" && l != "ff") {
        return why = "extension label " + l, 4;
      }
    }
    const std::string end = f.at("end");
    if (end == "truncated") return why = "file ends before the image data", 1;
    if (end == "trailer") {
      return num("after_trailer") > 0
                 ? (why = "trailer before any image", 2)
                 : (why = "trailer, the file's last byte, before any image", 1);
    }
    if (num("min_code_size") != 8) return why = "LZW code size " + f.at("min_code_size"), 4;
    if (num("width") > 1024) return why = "wider than a row buffer", 4;
    const long colours = num("lct_entries") > 0 ? num("lct_entries") : num("gct_entries");
    if (colours == 0) return why = "no colour table", 2;
    if (colours != 256) return why = std::to_string(colours) + " colours", 4;
    const bool pillow = f.at("pillow") == "ok";
    const bool giflib = f.at("giflib") == "ok";
    if (!pillow && !giflib) return why = "neither Pillow nor giflib decodes it", -1;
    if (has("agree") && f.at("agree") != "1") return why = "Pillow and giflib differ", -1;
    if (num("data_complete") != 1) return why = "data runs to the end of the file", -1;
    if (pillow && giflib) return why = "decoded, as Pillow and giflib decode it", 0;
    return why = pillow ? "decoded, as Pillow decodes it" : "decoded, as giflib decodes it", 0;
  }

  // Loads one file and checks it; returns the loader's result.
  int Check(const Entry& e, bool exact, std::map<std::string, int>& summary) {
    SCOPED_TRACE(e.file);
    StartPc();
    TakeTheLoadersBlocksOnce();
    fs::copy_file(e.file, dir_ / "PIC.GIF", fs::copy_options::overwrite_existing);
    const long width = e.facts.count("width") ? std::stol(e.facts.at("width")) : 320;
    const long height = e.facts.count("height") ? std::stol(e.facts.at("height")) : 0;
    ScreenState.LineWidth = static_cast<uint16_t>(width);
    std::string why;
    int expected = Expected(e.facts, why);
    if (!exact && expected != 0) expected = -1;
    FillPalette(0xAA);
    const HeapView heap = HeapView::Now();

    const int result = Load("PIC.GIF");

    EXPECT_EQ(HeapView::Now(), heap);
    EXPECT_LE(result, 4);
    if (expected >= 0) {
      EXPECT_EQ(result, expected) << why;
    }
    summary[std::to_string(result) + " " + (expected < 0 ? "(clean load only) " : "") + why]++;
    if (expected == 0 && result == 0) {
      const Bytes indices = ReadHostFile(e.raw);
      EXPECT_EQ(indices.size(), static_cast<size_t>(width * height));
      if (indices.size() == static_cast<size_t>(width * height)) {
        const auto want =
            PlanarLayout(indices, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                         e.facts.count("interlace") != 0 && e.facts.at("interlace") == "1");
        const auto got = Planes();
        for (int p = 0; p < 4; ++p) {
          const auto diff = std::mismatch(want[p].begin(), want[p].end(), got[p].begin());
          EXPECT_TRUE(diff.first == want[p].end())
              << "plane " << p << " offset " << (diff.first - want[p].begin()) << ": reference "
              << int(*diff.first) << ", loader " << int(*diff.second);
        }
      }
      const Bytes table = ReadHostFile(e.pal);
      EXPECT_EQ(table.size(), 768u);
      for (size_t i = 0; i < table.size() && i < 768; ++i) {
        if (PaletteByte(i) != table[i] >> 2) {
          ADD_FAILURE() << "palette byte " << i << ": " << int(PaletteByte(i)) << ", file "
                        << int(table[i]);
          break;
        }
      }
    }
    if (expected > 0) {
      // Every refusal comes before anything is drawn: screen and palette untouched.
      EXPECT_TRUE(PaletteIsAll(0xAA));
      const auto planes = Planes();
      for (int p = 0; p < 4; ++p) {
        EXPECT_TRUE(
            std::all_of(planes[p].begin(), planes[p].end(), [](uint8_t b) { return b == 0; }))
            << "plane " << p << " written";
      }
    }
    return result;
  }

  static void Report(const char* what, const std::map<std::string, int>& summary) {
    std::cout << what << ":\n";
    for (const auto& [k, n] : summary) std::cout << "  result " << k << ": " << n << "\n";
  }

  static fs::path work_;
  static std::vector<Entry> entries_;
};

fs::path GifOracle::work_;
std::vector<Entry> GifOracle::entries_;

bool IsFuzzCase(const std::string& file) { return file.find("/ns-afl-gif/") != std::string::npos; }
bool IsGenerated(const std::string& file) { return file.find("/gen/") != std::string::npos; }

TEST_F(GifOracle, GeneratedFilesMatchTheReference) {
  std::map<std::string, int> summary;
  int count = 0;
  for (const Entry& e : entries_) {
    if (!IsGenerated(e.file)) continue;
    Check(e, true, summary);
    ++count;
  }
  EXPECT_GE(count, 40);
  Report("generated files", summary);
}

TEST_F(GifOracle, OtherProjectsFilesMatchTheReference) {
  if (!support::TestdataDir()) GTEST_SKIP() << support::TestdataSkipReason();
  std::map<std::string, int> summary;
  int count = 0;
  for (const Entry& e : entries_) {
    if (IsGenerated(e.file) || IsFuzzCase(e.file)) continue;
    Check(e, true, summary);
    ++count;
  }
  EXPECT_GE(count, 80);
  Report("other projects' files", summary);
}

// Fuzzing cases: structure walks of broken files are not compared, only the
// outcome: a result from 0 to 4, the heap as it was, no crash and no hang.
TEST_F(GifOracle, FuzzCasesLoadCleanly) {
  if (!support::TestdataDir()) GTEST_SKIP() << support::TestdataSkipReason();
  std::map<std::string, int> summary;
  int count = 0;
  for (const Entry& e : entries_) {
    if (!IsFuzzCase(e.file)) continue;
    Check(e, false, summary);
    ++count;
  }
  EXPECT_GE(count, 250);
  Report("fuzzing cases", summary);
}

}  // namespace
}  // namespace gif_test
