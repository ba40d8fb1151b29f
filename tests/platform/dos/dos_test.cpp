/*
 * Exercises the int 21h file, vector, clock and exit calls against a scratch host directory. Each
 * test loads registers, raises the interrupt and checks carry and AX, where carry set means that
 * AX is an error code. Results are then confirmed from the other side, by peeking at linear memory
 * or by reading the host file. The fixture builds the directory and the Dos object anew for each
 * test, but inside a test the handle table and file position carry over from call to call, so the
 * order of steps and table rows matters.
 */
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/exit_codes.h"
#include "tests/platform/dos/dos_fixture.h"
#include "tests/support/files.h"

namespace platform {
namespace {

TEST_F(DosFixture, OpenNamesAndTheirErrors) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint16_t error;  // 0: opens
  };
  // A bad last component gives file not found, while a bad or missing directory before it gives
  // path not found. In the mode byte the low three bits are the access, 0 to 2, and bits 4 to 6
  // the sharing, 0 to 4. So 03h and 07h fail on access, 50h on sharing, and 08h on the reserved
  // bit 3.
  const Case cases[] = {
      {"DATA.BIN", 0x40, 0},
      {"data.bin", 0x00, 0},        // case-insensitive
      {"LOWER.TXT", 0x40, 0},       // host name in lower case
      {"sub\\inner.dat", 0x40, 0},  // a subdirectory
      {"SUB/INNER.DAT", 0x40, 0},   // the kernel takes "/" too
      {"C:DATA.BIN", 0x40, 0},
      {"\\DATA.BIN", 0x40, 0},  // the root of C: is the current directory
      {"SUB\\..\\DATA.BIN", 0x40, 0},
      {".\\DATA.BIN", 0x40, 0},
      {"DATA.BIN", 0x12, 0},  // read/write, deny write
      {"MISSING.BIN", 0x40, kDosFileNotFound},
      {"NOSUCH\\A.TXT", 0x40, kDosPathNotFound},
      {"DATA.BIN\\X", 0x40, kDosPathNotFound},   // a file is no directory
      {"..\\DATA.BIN", 0x40, kDosPathNotFound},  // leaves the current directory
      {"SUB\\..\\..\\DATA.BIN", 0x40, kDosPathNotFound},
      {"D:DATA.BIN", 0x40, kDosPathNotFound},
      {"LONGFILENAME.TXT", 0x40, kDosFileNotFound},  // base over 8
      {"DATA.BINX", 0x40, kDosFileNotFound},         // extension over 3
      {"LONGDIRNAME\\A.TXT", 0x40, kDosPathNotFound},
      {"DA*A.BIN", 0x40, kDosFileNotFound},
      {"DA?A.BIN", 0x40, kDosFileNotFound},
      {"DA A.BIN", 0x40, kDosFileNotFound},
      {"DA|A.BIN", 0x40, kDosFileNotFound},
      {"DA\"A.BIN", 0x40, kDosFileNotFound},
      {"DA<A.BIN", 0x40, kDosFileNotFound},
      {"DA+A.BIN", 0x40, kDosFileNotFound},
      {"DA\x01"
       "A.BIN",
       0x40, kDosFileNotFound},
      {"D.A.BIN", 0x40, kDosFileNotFound},
      {".BIN", 0x40, kDosFileNotFound},
      {"", 0x40, kDosPathNotFound},
      {"SUB", 0x40, kDosAccessDenied},  // a directory
      {"DATA.BIN", 0x03, kDosInvalidAccessCode},
      {"DATA.BIN", 0x07, kDosInvalidAccessCode},
      {"DATA.BIN", 0x08, kDosInvalidAccessCode},
      {"DATA.BIN", 0x50, kDosInvalidAccessCode},
  };
  for (const Case& c : cases) {
    const Registers r = Open(c.name, c.mode);
    if (c.error == 0) {
      EXPECT_FALSE(r.carry()) << c.name << " mode " << int{c.mode} << " error " << r.ax;
      // Holds for each row because the row before closed its handle.
      EXPECT_EQ(r.ax, 5) << c.name << ": the first handle after the five standard ones";
      Close(r.ax);
    } else {
      EXPECT_TRUE(r.carry()) << c.name << " mode " << int{c.mode};
      EXPECT_EQ(r.ax, c.error) << c.name << " mode " << int{c.mode};
    }
  }
  // The failed opens must not have used up a handle either.
  EXPECT_EQ(dos->handles_in_use(), kDosStandardHandles);
}

TEST_F(DosFixture, AHostFileWeMayNotWriteIsDeniedForWriting) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const Registers r = Open("RDONLY.TXT", 0x41);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosAccessDenied);
  // Reading still works, so the refusal above came from the access asked for and not from the
  // name.
  EXPECT_FALSE(Open("RDONLY.TXT", 0x40).carry());
}

TEST_F(DosFixture, ReadsSeeksAndTheEndOfTheFile) {
  const Registers opened = Open("DATA.BIN");
  ASSERT_FALSE(opened.carry());
  const uint16_t h = opened.ax;
  Registers r = Read(h, 100);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 100);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(m.memory().Peek(0x20000 + i), i % 251) << i;
  struct Case {
    uint8_t method;
    int32_t offset;
    uint32_t position;  // DX:AX
    uint16_t count, got;
    uint8_t first;  // the first byte read
  };
  // The rows share one handle and build on each other. The read above left the position at 100, so
  // the first row finds 100 and its read moves on to 110. The read at 5000 transfers nothing, so
  // the last row starts from 5000 and 5000 - 4990 = 10.
  const Case cases[] = {
      {1, 0, 100, 10, 10, 100},  // from the current position
      {0, 500, 500, 4, 4, 500 % 251},
      {2, 0, 1000, 10, 0, 0},             // the end: the file's length, nothing to read
      {2, -10, 990, 100, 10, 990 % 251},  // a short read at the end
      {0, 5000, 5000, 10, 0, 0},          // past the end is allowed
      {1, -4990, 10, 1, 1, 10},
  };
  for (const Case& c : cases) {
    // A marker that differs from each expected first byte, the nearest being 990 % 251 = 237
    // against EEh = 238, so a read that stores nothing cannot pass on old data.
    m.memory().Write(0x20000, 0xEE);
    r = Seek(h, c.method, c.offset);
    EXPECT_FALSE(r.carry()) << "method " << int{c.method} << " offset " << c.offset;
    EXPECT_EQ(Position(r), c.position) << "method " << int{c.method} << " offset " << c.offset;
    r = Read(h, c.count);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, c.got) << "method " << int{c.method} << " offset " << c.offset;
    if (c.got > 0) {
      EXPECT_EQ(m.memory().Peek(0x20000), c.first);
    }
  }
  EXPECT_FALSE(Close(h).carry());
}

TEST_F(DosFixture, SeekBeforeTheStartIsAcceptedButReadsThereFail) {
  const uint16_t h = Open("DATA.BIN").ax;
  // The file is at 0, so the position becomes -1, which DX:AX shows as FFFFFFFFh. The seek itself
  // reports no error; only the read does.
  Registers r = Seek(h, 1, -1);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(Position(r), 0xFFFFFFFFu);
  r = Read(h, 10);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosAccessDenied);
  // Measured from the end: 1000 - 1001 is again -1.
  r = Seek(h, 2, -1001);
  EXPECT_EQ(Position(r), 0xFFFFFFFFu);
  // Methods are 0, 1 and 2; another one is an invalid function, not a bad handle.
  r = Seek(h, 3, 0);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosInvalidFunction);
  // Back inside, reads work again.
  EXPECT_EQ(Position(Seek(h, 0, 0)), 0u);
  EXPECT_EQ(Read(h, 10).ax, 10);
}

TEST_F(DosFixture, BadHandles) {
  const uint16_t h = Open("DATA.BIN").ax;
  EXPECT_FALSE(Close(h).carry());
  struct Case {
    uint16_t handle;
    const char* what;
  };
  const Case cases[] = {
      {h, "closed"}, {7, "never opened"}, {20, "past the table"}, {0xFFFF, "FFFFh"}};
  for (const Case& c : cases) {
    // All four calls run, in this order, before the first result is checked.
    for (const Registers& r : {Close(c.handle), Read(c.handle, 1), Seek(c.handle, 0, 0),
                               Write(c.handle, FarPtr{kBufferSeg, 0}, 1)}) {
      EXPECT_TRUE(r.carry()) << c.what;
      EXPECT_EQ(r.ax, kDosInvalidHandle) << c.what;
    }
  }
}

TEST_F(DosFixture, TwentyHandlesAtMost) {
  std::vector<uint16_t> handles;
  for (int i = kDosStandardHandles; i < kDosMaxHandles; ++i) {
    const Registers r = Open("DATA.BIN");
    ASSERT_FALSE(r.carry()) << i;
    // Opening the same file again takes a new handle each time, and the numbers rise without a
    // gap.
    EXPECT_EQ(r.ax, i);
    handles.push_back(r.ax);
  }
  Registers r = Open("DATA.BIN");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosTooManyOpenFiles);
  r = Create("NEW.TXT");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosTooManyOpenFiles);
  // A closed handle is the next one given out.
  Close(9);
  // Only 9 is free, in the middle of the table, so its slot must be reused.
  EXPECT_EQ(Open("LOWER.TXT").ax, 9);
}

TEST_F(DosFixture, ReadWrapsInsideTheSegment) {
  const uint16_t h = Open("DATA.BIN").ax;
  // The 32 bytes start 16 below the end of the segment: file bytes 0 to 15 go to 3FFF0h to 3FFFFh,
  // and 16 to 31 wrap to 30000h.
  Registers r = Read(h, 32, FarPtr{0x3000, 0xFFF0});
  EXPECT_EQ(r.ax, 32);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(m.memory().Peek(0x3FFF0 + i), i) << i;
  // Offset 0 of the same segment, not the next 64 KB.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(m.memory().Peek(0x30000 + i), 16 + i) << i;
  EXPECT_EQ(m.memory().Peek(0x40000), 0);
  // Into the top of memory: the segment wraps within the 1 MB space; ROM keeps its bytes.
  const uint8_t rom = m.memory().Peek(0xFFFF8);
  // This read takes file bytes 32 to 63. FFFF:0000 is linear FFFF0h, so the first 16 fall on ROM
  // and are dropped, though AX still counts them. Byte 48 lands on linear 0, over the start of the
  // interrupt vector table.
  r = Read(h, 32, FarPtr{0xFFFF, 0x0000});
  EXPECT_EQ(r.ax, 32);
  EXPECT_EQ(m.memory().Peek(0xFFFF8), rom);
  EXPECT_EQ(m.memory().Peek(0x00000), 32 + 16) << "FFFF:0010 is linear 0";
}

// Mode 00h opens for reading only and 01h for writing only. The opposite call is refused with
// access denied, not invalid handle, as the handle itself is good.
TEST_F(DosFixture, AccessModesAreEnforced) {
  uint16_t h = Open("DATA.BIN", 0x00).ax;
  Registers r = Write(h, FarPtr{kBufferSeg, 0}, 4);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosAccessDenied);
  Close(h);
  h = Open("DATA.BIN", 0x01).ax;
  r = Read(h, 4);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kDosAccessDenied);
  Close(h);
  EXPECT_EQ(ReadHost("DATA.BIN").size(), 1000u) << "opening for writing does not truncate";
}

TEST_F(DosFixture, CreateWriteAndTruncate) {
  Registers r = Create("new.txt");
  ASSERT_FALSE(r.carry());
  const uint16_t h = r.ax;
  const std::string text = "hello, world";
  for (size_t i = 0; i < text.size(); ++i) {
    WriteMem8(FarPtr{kBufferSeg, static_cast<uint16_t>(i)}, static_cast<uint8_t>(text[i]));
  }
  r = Write(h, FarPtr{kBufferSeg, 0}, static_cast<uint16_t>(text.size()));
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, text.size());
  Seek(h, 0, 5);
  // The position is 5, so a zero-byte write cuts "hello, world" down to "hello".
  r = Write(h, FarPtr{kBufferSeg, 0}, 0);  // zero bytes: the file ends here
  EXPECT_FALSE(r.carry());
  Close(h);
  // Created as "new.txt" but looked up on the host in capitals: a new file gets its DOS name in
  // upper case.
  EXPECT_EQ(ReadHost("NEW.TXT"), "hello");
  // Create again truncates.
  Close(Create("NEW.TXT").ax);
  EXPECT_EQ(ReadHost("NEW.TXT"), "");
  // The name matches the directory Sub, which a create must not replace.
  EXPECT_TRUE(Create("SUB").carry());
  EXPECT_EQ(Create("BAD*.TXT").ax, kDosFileNotFound);
}

TEST_F(DosFixture, StandardHandles) {
  const std::string text = "to stdout";
  for (size_t i = 0; i < text.size(); ++i) {
    WriteMem8(FarPtr{kBufferSeg, static_cast<uint16_t>(i)}, static_cast<uint8_t>(text[i]));
  }
  ::testing::internal::CaptureStdout();
  Registers r = Write(1, FarPtr{kBufferSeg, 0}, static_cast<uint16_t>(text.size()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), text);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, text.size());
  // Standard input answers as at the end of a file, zero bytes and no error, so the test does not
  // wait for a keyboard.
  r = Read(0, 10);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 0);
}

TEST_F(DosFixture, VectorsSetAndReadBackByFarAddress) {
  Registers r;
  r.ax = 0x2560;
  r.ds = 0x1234;
  r.dx = 0x5678;
  Call(r);
  // Vector n is four bytes at linear n * 4, offset first and segment second, so 60h sits at 180h.
  EXPECT_EQ(ReadMem16(FarPtr{0, 0x60 * 4}), 0x5678);
  EXPECT_EQ(ReadMem16(FarPtr{0, 0x60 * 4 + 2}), 0x1234);
  r = Registers{};
  r.ax = 0x3560;
  r = Call(r);
  EXPECT_EQ(r.es, 0x1234);
  EXPECT_EQ(r.bx, 0x5678);
  // The old timer vector, saved and put back, still reaches its handler.
  int ticks = 0;
  m.SetVector(0x08, m.RegisterHandler("tick", [&](Registers&) { ++ticks; }));
  r = Registers{};
  r.ax = 0x3508;
  r = Call(r);
  const FarPtr old{r.es, r.bx};
  // Call works on a copy, so AX still holds 2508h for the second call and only DS:DX changes.
  Registers set;
  set.ax = 0x2508;
  set.ds = 0x2222;
  set.dx = 0;
  Call(set);
  set.ds = old.seg;
  set.dx = old.ofs;
  Call(set);
  Registers tick;
  // The vector must be restored before this, as 2222:0000 was only a placeholder address.
  Intr(0x08, tick);
  EXPECT_EQ(ticks, 1);
}

TEST_F(DosFixture, DateTimeAndVersion) {
  Registers r;
  r.ax = 0x2A00;
  r = Call(r);
  EXPECT_EQ(r.cx, 1993);
  EXPECT_EQ(r.dh(), 6);
  EXPECT_EQ(r.dl(), 15);
  EXPECT_EQ(r.al(), 2);  // Tuesday
  // 90,509 ms after 12:00:00 is 12:01:30.509. Hundredths are cut, not rounded, giving 50, and 1 ms
  // is left before they would turn 51.
  m.SafePoint(90'509 * kNsPerMs);
  r = Registers{};
  r.ax = 0x2C00;
  r = Call(r);
  // The interrupt itself takes a little time, well below a hundredth.
  EXPECT_EQ(r.ch(), 12);
  EXPECT_EQ(r.cl(), 1);
  EXPECT_EQ(r.dh(), 30);
  EXPECT_EQ(r.dl(), 50);
  r = Registers{};
  r.ax = 0x3000;
  r = Call(r);
  EXPECT_EQ(r.al(), 5);
  EXPECT_EQ(r.ah(), 0);
}

TEST_F(DosFixture, EndProgramCarriesTheReturnCode) {
  Registers r;
  r.ax = 0x4C03;
  // Ending the program leaves Intr as an exception that carries AL, so the line after the
  // interrupt runs only if the call returned.
  try {
    Intr(0x21, r);
    FAIL() << "4Ch returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
  }
}

}  // namespace
}  // namespace platform
