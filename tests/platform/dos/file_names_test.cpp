// Host files as DOS sees them: a write-only handle writes, names that differ
// only in case on the host are one DOS name (the first in byte order), and an
// extension of four characters is no 8.3 name even where the host has the file.
#include <filesystem>
#include <string>

#include "tests/platform/dos/dos_fixture.h"

namespace platform {
namespace {

class HostFiles : public DosFixture {
 protected:
  std::string Buffer(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      s.push_back(static_cast<char>(ReadMem8(FarPtr{kBufferSeg, static_cast<uint16_t>(i)})));
    }
    return s;
  }
};

TEST_F(HostFiles, AWriteOnlyHandleWrites) {
  support::WriteFile(dir / "OUT.DAT", "0123456789");
  const Registers open = Open("OUT.DAT", 0x01);
  ASSERT_FALSE(open.carry());
  for (int i = 0; i < 4; ++i) WriteMem8(FarPtr{kBufferSeg, static_cast<uint16_t>(i)}, "WXYZ"[i]);
  const Registers w = Write(open.ax, FarPtr{kBufferSeg, 0}, 4);
  EXPECT_FALSE(w.carry()) << "error " << w.ax;
  EXPECT_EQ(w.ax, 4);
  EXPECT_FALSE(Close(open.ax).carry());
  EXPECT_EQ(support::ReadFile(dir / "OUT.DAT"), "WXYZ456789") << "written over, not truncated";
}

TEST_F(HostFiles, NamesDifferingOnlyInCaseAreTheFirstInByteOrder) {
  // 'I' (49h) sorts before 'i' (69h): MIXED.TXT, then Mixed.txt, then mixed.txt.
  support::WriteFile(dir / "mixed.txt", "lower");
  support::WriteFile(dir / "MIXED.TXT", "UPPER");
  support::WriteFile(dir / "Mixed.txt", "Title");
  support::WriteFile(dir / "zeta.txt", "z");
  support::WriteFile(dir / "ZETA.txt", "Z");
  struct Case {
    const char* dos_name;
    const char* content;
  };
  for (const Case& c : {Case{"mixed.txt", "UPPER"}, Case{"MiXeD.TxT", "UPPER"},
                        Case{"ZETA.TXT", "Z"}, Case{"zeta.txt", "Z"}}) {
    const Registers open = Open(c.dos_name, 0x00);
    ASSERT_FALSE(open.carry()) << c.dos_name;
    const Registers r = Read(open.ax, 16);
    EXPECT_EQ(Buffer(r.ax), c.content) << c.dos_name;
    Close(open.ax);
  }
  // Creating the name again truncates that same file and makes no new one.
  const Registers create = Create("mixed.TXT");
  ASSERT_FALSE(create.carry());
  Close(create.ax);
  EXPECT_EQ(support::ReadFile(dir / "MIXED.TXT"), "");
  EXPECT_EQ(support::ReadFile(dir / "Mixed.txt"), "Title");
  EXPECT_EQ(support::ReadFile(dir / "mixed.txt"), "lower");
  for (const char* host : {"MIXED.TXT", "Mixed.txt", "mixed.txt"})
    EXPECT_TRUE(fs::exists(dir / host));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5 + 5)
      << "the fixture's five entries and these five";
}

TEST_F(HostFiles, ExtensionsOverThreeCharactersAreRefused) {
  support::WriteFile(dir / "PAGE.HTML", "<p>");
  support::WriteFile(dir / "page.htm", "<p>");
  fs::create_directories(dir / "DIR.LONG");
  support::WriteFile(dir / "DIR.LONG" / "A.TXT", "a");
  struct Case {
    bool create;  // int 21h 3Ch, else 3Dh
    const char* name;
    uint16_t error;  // 0: succeeds
  };
  const Case cases[] = {
      {false, "PAGE.HTM", 0},
      {false, "PAGE.HTML", kDosFileNotFound},
      {false, "page.html", kDosFileNotFound},
      {false, "DIR.LONG\\A.TXT", kDosPathNotFound},
      {true, "NEW.TEXT", kDosFileNotFound},
      {true, "PAGE.HTML", kDosFileNotFound},
      {true, "NEW.TXT", 0},
  };
  for (const Case& c : cases) {
    const Registers r = c.create ? Create(c.name) : Open(c.name, 0x00);
    if (c.error == 0) {
      EXPECT_FALSE(r.carry()) << c.name << " error " << r.ax;
      Close(r.ax);
    } else {
      EXPECT_TRUE(r.carry()) << c.name;
      EXPECT_EQ(r.ax, c.error) << c.name;
    }
  }
  EXPECT_FALSE(fs::exists(dir / "NEW.TEXT"));
  EXPECT_EQ(support::ReadFile(dir / "PAGE.HTML"), "<p>") << "not truncated";
}

}  // namespace
}  // namespace platform
