#include "platform/runtime/stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_pc.h"
#include "platform/core/bus.h"

namespace platform::runtime {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256 + 3);
  return v;
}

class StreamTest : public ::testing::Test {
 protected:
  StreamTest() : pc_(m_), rt_(m_, Quiet()) {}
  static RuntimeSettings Quiet() {
    RuntimeSettings s;
    s.mirror_stdout = false;
    return s;
  }
  std::vector<uint8_t> Peek(FarPtr at, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = m_.memory().Peek(at.linear() + static_cast<uint32_t>(i));
    return v;
  }

  Machine m_;
  testing::FakePc pc_;
  Runtime rt_;
};

TEST_F(StreamTest, ReadsAcrossItsBufferInFileOrder) {
  const auto file = Pattern(1000);
  pc_.files["ANIM.FLI"] = file;
  struct Case {
    const char* what;
    uint16_t buffer;
    std::vector<uint16_t> chunks;
  } cases[] = {
      {"small reads", 64, {10, 10, 10, 10, 10, 10, 10}},
      {"one read larger than the buffer", 64, {3, 500, 1}},
      {"reads ending on buffer edges", 100, {100, 100, 50, 50}},
      {"buffer larger than the file", 4096, {999, 1}},
      {"single bytes over an edge", 16, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Stream s;
    s.Open("anim.fli", c.buffer);
    ASSERT_EQ(s.status(), 0) << c.what;
    EXPECT_EQ(s.Size(), 1000u) << c.what;
    FarPtr dest;
    GetMem(dest, 1000);
    uint32_t at = 0;
    for (const uint16_t n : c.chunks) {
      s.Read(dest + at, n);
      at += n;
      EXPECT_EQ(s.Position(), at) << c.what;
    }
    EXPECT_EQ(s.status(), 0) << c.what;
    EXPECT_EQ(Peek(dest, at), std::vector<uint8_t>(file.begin(), file.begin() + at)) << c.what;
    FreeMem(dest, 1000);
    s.Done();
  }
}

TEST_F(StreamTest, OpensReadOnlyByZeroTerminatedName) {
  pc_.files["KAVELORN.FLI"] = Pattern(10);
  Stream s;
  s.Open("Kavelorn.fli", 512);
  EXPECT_EQ(s.status(), 0);
  EXPECT_EQ(pc_.last_open_name, "KAVELORN.FLI");
  EXPECT_EQ(pc_.last_open_mode & 0x07, 0);  // access: read only
  s.Done();
  EXPECT_EQ(pc_.closes, 1);
}

TEST_F(StreamTest, DiskIsReadOneBufferAtATime) {
  pc_.files["BIG.DAT"] = Pattern(10000);
  Stream s;
  s.Open("BIG.DAT", 4000);
  std::vector<uint8_t> host(10000);
  for (int i = 0; i < 10; ++i) s.Read(host.data() + i * 1000, 1000);
  EXPECT_EQ(host, Pattern(10000));
  EXPECT_EQ(pc_.reads, 3);  // 4000 + 4000 + 2000
  EXPECT_EQ(pc_.read_positions, (std::vector<uint32_t>{0, 4000, 8000}));
  s.Done();
}

TEST_F(StreamTest, SeekInsideTheBufferNeedsNoDiskRead) {
  const auto file = Pattern(3000);
  pc_.files["F.DAT"] = file;
  Stream s;
  s.Open("F.DAT", 1024);
  uint8_t b = 0;
  s.Read(&b, 1);  // fills 0..1023
  const int reads = pc_.reads;
  struct Case {
    uint32_t position;
    bool disk;
  } cases[] = {{500, false}, {0, false},    {1023, false}, {2500, true},
               {2000, true}, {2600, false}, {10, true}};
  for (const Case& c : cases) {
    const int before = pc_.reads;
    s.Seek(c.position);
    EXPECT_EQ(s.Position(), c.position);
    s.Read(&b, 1);
    EXPECT_EQ(b, file[c.position]) << "at " << c.position;
    EXPECT_EQ(pc_.reads - before, c.disk ? 1 : 0) << "at " << c.position;
    EXPECT_EQ(s.Position(), c.position + 1);
  }
  EXPECT_GT(pc_.reads, reads);
  EXPECT_EQ(s.status(), 0);
  s.Done();
}

TEST_F(StreamTest, ReadingPastTheEndZeroFillsAndSticks) {
  pc_.files["SHORT.DAT"] = Pattern(100);
  Stream s;
  s.Open("SHORT.DAT", 64);
  FarPtr dest;
  GetMem(dest, 256);
  FillMem8(dest, 256, 0xAA);
  s.Read(dest, 90);
  EXPECT_EQ(s.status(), 0);
  // 20 asked, 10 left: the whole destination becomes zero, position stays.
  s.Read(dest + 100, 20);
  EXPECT_NE(s.status(), 0);
  EXPECT_EQ(Peek(dest + 100, 20), std::vector<uint8_t>(20, 0));
  EXPECT_EQ(Peek(dest + 120, 1), std::vector<uint8_t>{0xAA});  // nothing beyond it
  EXPECT_EQ(s.Position(), 90u);
  const uint16_t status = s.status();
  // Sticky: data that does exist is no longer delivered, and seeks do nothing.
  s.Seek(0);
  EXPECT_EQ(s.Position(), 90u);
  s.Read(dest + 200, 5);
  EXPECT_EQ(Peek(dest + 200, 5), std::vector<uint8_t>(5, 0));
  EXPECT_EQ(s.status(), status);
  s.Done();
}

TEST_F(StreamTest, ReadingExactlyToTheEndIsNoError) {
  pc_.files["TEN.DAT"] = Pattern(10);
  Stream s;
  s.Open("TEN.DAT", 4);
  uint8_t buf[10];
  s.Read(buf, 10);
  EXPECT_EQ(s.status(), 0);
  EXPECT_EQ(s.Position(), 10u);
  s.Read(buf, 1);
  EXPECT_NE(s.status(), 0);
  EXPECT_EQ(buf[0], 0);
  s.Done();
}

TEST_F(StreamTest, SeekPastTheEndFailsAtTheNextRead) {
  pc_.files["TEN.DAT"] = Pattern(10);
  Stream s;
  s.Open("TEN.DAT", 1024);
  s.Seek(4000);
  EXPECT_EQ(s.status(), 0);
  EXPECT_EQ(s.Position(), 4000u);
  uint8_t buf[4] = {1, 2, 3, 4};
  s.Read(buf, 4);
  EXPECT_NE(s.status(), 0);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), std::vector<uint8_t>(4, 0));
  s.Done();
}

TEST_F(StreamTest, OpenFailureSetsStatusAndDoneGivesTheBufferBack) {
  const uint32_t free_before = MemAvail();
  Stream s;
  s.Open("MISSING.FLI", 65535);
  EXPECT_NE(s.status(), 0);
  EXPECT_EQ(MemAvail(), free_before - 65536);  // the buffer is taken all the same
  uint8_t buf[3] = {9, 9, 9};
  s.Read(buf, 3);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), std::vector<uint8_t>(3, 0));
  s.Done();
  EXPECT_EQ(MemAvail(), free_before);
  EXPECT_EQ(pc_.closes, 0);  // nothing was open
  s.Done();                  // a second Done changes nothing
  EXPECT_EQ(MemAvail(), free_before);
}

TEST_F(StreamTest, DoneClosesTheFileAndReleasesTheBuffer) {
  pc_.files["A.DAT"] = Pattern(50);
  const uint32_t free_before = MemAvail();
  Stream s;
  s.Open("A.DAT", 1000);
  EXPECT_EQ(MemAvail(), free_before - 1000);
  s.Done();
  EXPECT_EQ(MemAvail(), free_before);
  EXPECT_EQ(pc_.closes, 1);
}

TEST_F(StreamTest, ADiskErrorSetsStatus) {
  pc_.files["A.DAT"] = Pattern(50);
  pc_.fail_reads = true;
  Stream s;
  s.Open("A.DAT", 16);
  uint8_t b = 5;
  s.Read(&b, 1);
  EXPECT_NE(s.status(), 0);
  EXPECT_EQ(b, 0);
  s.Done();
}

TEST_F(StreamTest, ABufferAtOffsetEightStillReadsLargeFiles) {
  // The buffer lands at offset 8; one disk read must not run past its segment.
  const auto file = Pattern(140000);
  pc_.files["HUGE.DAT"] = file;
  FarPtr pad;
  GetMem(pad, 8);
  Stream s;
  s.Open("HUGE.DAT", 65535);
  std::vector<uint8_t> got(140000);
  for (size_t at = 0; at < got.size(); at += 35000) s.Read(got.data() + at, 35000);
  EXPECT_EQ(s.status(), 0);
  EXPECT_TRUE(got == file);
  s.Done();
}

TEST_F(StreamTest, DestinationOffsetsWrapInsideTheSegment) {
  pc_.files["A.DAT"] = Pattern(32);
  Stream s;
  s.Open("A.DAT", 64);
  s.Read(FarPtr{0x3000, 0xFFF0}, 32);  // 16 bytes at the segment's end, 16 at its start
  const auto file = Pattern(32);
  EXPECT_EQ(Peek(FarPtr{0x3000, 0xFFF0}, 16),
            std::vector<uint8_t>(file.begin(), file.begin() + 16));
  EXPECT_EQ(Peek(FarPtr{0x3000, 0}, 16), std::vector<uint8_t>(file.begin() + 16, file.end()));
  s.Done();
}

}  // namespace
}  // namespace platform::runtime
