// Host files as DOS sees them: a write-only handle writes, names that differ
// only in case on the host are one DOS name (the first in byte order), and an
// extension of four characters is no 8.3 name even where the host has the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/dos/dos.h"
#include "tests/support/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kNameSeg = 0x1000;
constexpr uint16_t kBufferSeg = 0x2000;

struct HostFiles : ::testing::Test {
  fs::path dir;
  Machine m;
  std::unique_ptr<Dos> dos;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("unchained_names_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dos = std::make_unique<Dos>(m, TimeOfDay{1993, 6, 15, 12, 0, 0, 0}, dir);
  }
  void TearDown() override {
    dos.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Int 21h function AH with the name at DS:DX, or the handle in BX.
  Registers Named(uint8_t ah, uint8_t al, const std::string& name) {
    for (size_t i = 0; i <= name.size(); ++i) {
      WriteMem8(FarPtr{kNameSeg, static_cast<uint16_t>(i)},
                i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    Registers r;
    r.ax = static_cast<uint16_t>(ah << 8 | al);
    r.ds = kNameSeg;
    r.dx = 0;
    Intr(0x21, r);
    return r;
  }
  Registers Handled(uint8_t ah, uint16_t handle, uint16_t count = 0) {
    Registers r;
    r.ax = static_cast<uint16_t>(ah << 8);
    r.bx = handle;
    r.cx = count;
    r.ds = kBufferSeg;
    r.dx = 0;
    Intr(0x21, r);
    return r;
  }
  std::string Buffer(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
      s.push_back(static_cast<char>(ReadMem8(FarPtr{kBufferSeg, static_cast<uint16_t>(i)})));
    return s;
  }
};

TEST_F(HostFiles, AWriteOnlyHandleWrites) {
  support::WriteFile(dir / "OUT.DAT", "0123456789");
  const Registers open = Named(0x3D, 0x01, "OUT.DAT");
  ASSERT_FALSE(open.carry());
  for (int i = 0; i < 4; ++i) WriteMem8(FarPtr{kBufferSeg, static_cast<uint16_t>(i)}, "WXYZ"[i]);
  const Registers w = Handled(0x40, open.ax, 4);
  EXPECT_FALSE(w.carry()) << "error " << w.ax;
  EXPECT_EQ(w.ax, 4);
  EXPECT_FALSE(Handled(0x3E, open.ax).carry());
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
    const Registers open = Named(0x3D, 0x00, c.dos_name);
    ASSERT_FALSE(open.carry()) << c.dos_name;
    const Registers r = Handled(0x3F, open.ax, 16);
    EXPECT_EQ(Buffer(r.ax), c.content) << c.dos_name;
    Handled(0x3E, open.ax);
  }
  // Creating the name again truncates that same file and makes no new one.
  const Registers create = Named(0x3C, 0x00, "mixed.TXT");
  ASSERT_FALSE(create.carry());
  Handled(0x3E, create.ax);
  EXPECT_EQ(support::ReadFile(dir / "MIXED.TXT"), "");
  EXPECT_EQ(support::ReadFile(dir / "Mixed.txt"), "Title");
  EXPECT_EQ(support::ReadFile(dir / "mixed.txt"), "lower");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
}

TEST_F(HostFiles, ExtensionsOverThreeCharactersAreRefused) {
  support::WriteFile(dir / "PAGE.HTML", "<p>");
  support::WriteFile(dir / "page.htm", "<p>");
  fs::create_directories(dir / "DIR.LONG");
  support::WriteFile(dir / "DIR.LONG" / "A.TXT", "a");
  struct Case {
    uint8_t ah;  // 3Ch create, 3Dh open
    const char* name;
    uint16_t error;  // 0: succeeds
  };
  const Case cases[] = {
      {0x3D, "PAGE.HTM", 0},
      {0x3D, "PAGE.HTML", kDosFileNotFound},
      {0x3D, "page.html", kDosFileNotFound},
      {0x3D, "DIR.LONG\\A.TXT", kDosPathNotFound},
      {0x3C, "NEW.TEXT", kDosFileNotFound},
      {0x3C, "PAGE.HTML", kDosFileNotFound},
      {0x3C, "NEW.TXT", 0},
  };
  for (const Case& c : cases) {
    const Registers r = Named(c.ah, 0x00, c.name);
    if (c.error == 0) {
      EXPECT_FALSE(r.carry()) << c.name << " error " << r.ax;
      Handled(0x3E, r.ax);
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
