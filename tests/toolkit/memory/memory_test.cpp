// The memory unit on the run time's heap: the reserve of 256 paragraphs above
// the top, give-backs that leave the heap as it was, and paragraph alignment.
#include "toolkit/memory.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/runtime/heap.h"
#include "tests/support/test_pc.h"

namespace {

using platform::FarPtr;
using platform::runtime::FreeMem;
using platform::runtime::GetMem;
using platform::runtime::HeapEndSegment;
using platform::runtime::HeapTopSegment;
using platform::runtime::MaxAvail;
using platform::runtime::MemAvail;

support::TestPcOptions HeapOf(uint32_t kb) { return {.mouse = false, .heap_kb = kb}; }

TEST(HeapIsLow, ComparesTheParagraphsAboveTheTopWithTheReserve) {
  struct Case {
    const char* what;
    uint16_t taken;  // bytes taken from a fresh 8 KB heap (512 paragraphs)
    bool low;
  };
  const Case cases[] = {
      {"fresh heap", 0, false},
      {"exactly 256 paragraphs left", 4096, false},
      {"8 bytes into paragraph 257: the top rounds up", 4104, true},
      {"255 paragraphs left", 4112, true},
      {"all taken", 8192, true},
  };
  for (const Case& c : cases) {
    support::TestPc pc(HeapOf(8));
    FarPtr p;
    GetMem(p, c.taken);
    EXPECT_EQ(HeapIsLow(), c.low) << c.what << ": " << HeapEndSegment() - HeapTopSegment()
                                  << " paragraphs left";
  }
}

TEST(HeapIsLow, BlocksOnTheFreeListDoNotCount) {
  support::TestPc pc(HeapOf(8));
  FarPtr low_block, rest;
  GetMem(low_block, 1024);
  GetMem(rest, 3200);  // top at 4224 bytes: 248 paragraphs above it
  FreeMem(low_block, 1024);
  EXPECT_EQ(MemAvail(), 8192u - 3200u);
  EXPECT_TRUE(HeapIsLow());
}

TEST(SafeGetMem, GrantsARequestThatLeavesTheReserve) {
  support::TestPc pc(HeapOf(8));
  const FarPtr p = SafeGetMem(4096);
  EXPECT_FALSE(p.null());
  EXPECT_EQ(p.linear(), 0x10000u);  // the heap's origin, 1000:0000
  EXPECT_EQ(MemAvail(), 4096u);
}

TEST(SafeGetMem, GivesBackARequestThatEatsIntoTheReserve) {
  support::TestPc pc(HeapOf(8));
  const uint32_t max_before = MaxAvail();
  const uint32_t mem_before = MemAvail();
  const FarPtr p = SafeGetMem(4097);  // the run time grants it, leaving 255 paragraphs
  EXPECT_TRUE(p.null());
  EXPECT_EQ(MaxAvail(), max_before);
  EXPECT_EQ(MemAvail(), mem_before);
}

TEST(SafeGetMem, RefusesEvenFromTheFreeListWhileTheHeapIsLow) {
  support::TestPc pc(HeapOf(8));
  FarPtr hole, rest;
  GetMem(hole, 1024);
  GetMem(rest, 3200);
  FreeMem(hole, 1024);
  ASSERT_TRUE(HeapIsLow());
  const uint16_t top = HeapTopSegment();
  EXPECT_TRUE(SafeGetMem(512).null());
  EXPECT_EQ(HeapTopSegment(), top);
  EXPECT_EQ(MaxAvail(), 8192u - 4224u);  // the hole and the space above the top, unchanged
  EXPECT_EQ(MemAvail(), 8192u - 3200u);
}

TEST(SafeGetMem, SizeZeroIsNil) {
  support::TestPc pc(HeapOf(8));
  EXPECT_TRUE(SafeGetMem(0).null());
  EXPECT_EQ(MemAvail(), 8192u);
}

TEST(AlignedGetMem, StartsOnAParagraphAndTakesExactlyTheSize) {
  struct Case {
    const char* what;
    uint16_t before;  // bytes taken first, to put the heap's top at offset 0 or 8
    uint16_t size;
    uint32_t taken;  // how much less memory is free afterwards
  };
  const Case cases[] = {
      {"64000 at a paragraph top", 0, 64000, 64000},
      {"64000 at an offset-8 top", 8, 64000, 64000},
      {"13 rounds up to 16", 0, 13, 16},
      {"13 at an offset-8 top", 24, 13, 16},
      {"8 at an offset-8 top", 8, 8, 8},
  };
  for (const Case& c : cases) {
    support::TestPc pc(HeapOf(200));
    FarPtr first;
    GetMem(first, c.before);
    const uint32_t mem_before = MemAvail();
    const FarPtr p = AlignedGetMem(c.size);
    ASSERT_FALSE(p.null()) << c.what;
    EXPECT_EQ(p.ofs, 0) << c.what;
    EXPECT_EQ(p.linear() % 16, 0u) << c.what;
    EXPECT_GE(p.linear(), 0x10000u + c.before) << c.what;
    EXPECT_EQ(mem_before - MemAvail(), c.taken) << c.what;
    // Released with the size asked for, it leaves the heap's free memory as it was.
    FreeMem(p, c.size);
    EXPECT_EQ(MemAvail(), mem_before) << c.what;
  }
}

TEST(AlignedGetMem, DoesNotOverlapItsNeighbours) {
  support::TestPc pc(HeapOf(200));
  FarPtr below, above;
  GetMem(below, 8);
  const FarPtr p = AlignedGetMem(64000);
  GetMem(above, 8);
  ASSERT_EQ(p.ofs, 0);
  // The block and its neighbours do not overlap: 64000 bytes from offset 0.
  EXPECT_LE(below.linear() + 8, p.linear());
  EXPECT_TRUE(above.linear() >= p.linear() + 64000 || above.linear() + 8 <= p.linear());
}

TEST(AlignedGetMem, NilWhenTheHeapWouldBeLow) {
  support::TestPc pc(HeapOf(66));  // 67584 bytes: 64008 would leave 223 paragraphs
  const uint32_t mem_before = MemAvail();
  EXPECT_TRUE(AlignedGetMem(64000).null());
  EXPECT_EQ(MemAvail(), mem_before);
  EXPECT_EQ(MaxAvail(), mem_before);
}

TEST(AlignedGetMem, SizesThatWrapSixteenBitsGiveNil) {
  support::TestPc pc(HeapOf(200));
  const uint32_t mem_before = MemAvail();
  // 65528 + 8 is 0 in 16 bits: the run time is asked for nothing.
  EXPECT_TRUE(AlignedGetMem(65528).null());
  EXPECT_EQ(MemAvail(), mem_before);
}

}  // namespace
