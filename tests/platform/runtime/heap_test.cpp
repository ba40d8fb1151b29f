#include "platform/runtime/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "fake_pc.h"
#include "platform/core/bus.h"
#include "platform/exit_codes.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

RuntimeSettings Quiet(uint32_t heap_kb = 0) {
  RuntimeSettings s;
  s.heap_kb = heap_kb;
  s.mirror_stdout = false;
  return s;
}

TEST(Heap, BlocksComeInEightsFromTheOriginInNormalisedForm) {
  Machine m;
  Runtime rt(m, Quiet());
  // Each request is rounded up to a multiple of 8 and placed right after the
  // previous one: linear 10000h, 10008h, 10010h, 10020h (104 bytes), 10088h.
  struct Case {
    uint16_t size;
    FarPtr expected;
    uint16_t top_segment_after;
  } cases[] = {
      {1, {0x1000, 0x0}, 0x1001},   {8, {0x1000, 0x8}, 0x1001}, {9, {0x1001, 0x0}, 0x1002},
      {100, {0x1002, 0x0}, 0x1009}, {3, {0x1008, 0x8}, 0x1009}, {16, {0x1009, 0x0}, 0x100A},
  };
  for (const Case& c : cases) {
    FarPtr p;
    GetMem(p, c.size);
    EXPECT_EQ(p, c.expected) << "size " << c.size << " got " << std::hex << p.seg << ":" << p.ofs;
    EXPECT_EQ(HeapTopSegment(), c.top_segment_after) << "size " << c.size;
  }
  EXPECT_EQ(HeapOrgSegment(), 0x1000);
}

TEST(Heap, EveryBlockStartsAtOffsetZeroOrEight) {
  Machine m;
  Runtime rt(m, Quiet());
  std::srand(7);
  std::vector<std::pair<FarPtr, uint16_t>> taken;
  for (int i = 0; i < 300; ++i) {
    const auto size = static_cast<uint16_t>(1 + std::rand() % 700);
    FarPtr p;
    GetMem(p, size);
    ASSERT_TRUE(p.ofs == 0 || p.ofs == 8) << "size " << size << " offset " << p.ofs;
    taken.push_back({p, size});
    if (i % 3 == 0) {  // free some to make holes the later ones land in
      FreeMem(taken[taken.size() / 2].first, taken[taken.size() / 2].second);
      taken.erase(taken.begin() + static_cast<long>(taken.size() / 2));
    }
  }
}

TEST(Heap, HeapEndFollowsTheHeapSize) {
  struct Case {
    uint32_t heap_kb;
    uint16_t end_segment;
  } cases[] = {
      {0, 0xA000},     // everything up to the video window
      {64, 0x2000},    // 64 KB = 1000h paragraphs above 1000h
      {1, 0x1040},     // 1 KB = 40h paragraphs
      {576, 0xA000},   // exactly what is left
      {5000, 0xA000},  // more than there is
  };
  for (const Case& c : cases) {
    Machine m;
    Runtime rt(m, Quiet(c.heap_kb));
    EXPECT_EQ(HeapEndSegment(), c.end_segment) << c.heap_kb << " KB";
    EXPECT_EQ(MemAvail(), (c.end_segment - 0x1000u) * 16) << c.heap_kb << " KB";
    EXPECT_EQ(MaxAvail(), MemAvail()) << c.heap_kb << " KB";
  }
}

TEST(Heap, HeapSizeComesFromTheEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    uint32_t heap_kb;
  } cases[] = {{nullptr, 0}, {"", 0}, {"64", 64}, {"300", 300}, {"12x", 0}, {"abc", 0}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("UNCHAINED_HEAP_KB", c.value, 1);
    } else {
      unsetenv("UNCHAINED_HEAP_KB");
    }
    EXPECT_EQ(RuntimeSettingsFromEnvironment().heap_kb, c.heap_kb)
        << (c.value ? c.value : "(unset)");
  }
  unsetenv("UNCHAINED_HEAP_KB");
}

TEST(Heap, FreedNeighboursMergeIntoOneBlock) {
  Machine m;
  Runtime rt(m, Quiet(64));
  FarPtr a, b, c, d;
  GetMem(a, 16);
  GetMem(b, 16);
  GetMem(c, 16);
  GetMem(d, 16);  // keeps the three apart from the top
  FreeMem(a, 16);
  FreeMem(c, 16);
  EXPECT_EQ(rt.heap().free_blocks().size(), 2u);
  FreeMem(b, 16);  // joins the block below and the block above
  ASSERT_EQ(rt.heap().free_blocks().size(), 1u);
  EXPECT_EQ(rt.heap().free_blocks().begin()->first, 0x10000u);
  EXPECT_EQ(rt.heap().free_blocks().begin()->second, 48u);
  FarPtr e;
  GetMem(e, 48);  // fits the merged block exactly
  EXPECT_EQ(e, a);
}

TEST(Heap, FreeingDoesNotLowerTheTop) {
  Machine m;
  Runtime rt(m, Quiet(64));
  FarPtr a, b;
  GetMem(a, 1000);
  GetMem(b, 24);
  const uint16_t top = HeapTopSegment();
  EXPECT_EQ(top, 0x1040);  // 1024 bytes in use: the top is 10400h exactly
  FreeMem(b, 24);
  FreeMem(a, 1000);
  EXPECT_EQ(HeapTopSegment(), top);
  EXPECT_EQ(MemAvail(), 65536u);
}

TEST(Heap, LargestBlockAndTotalFree) {
  Machine m;
  Runtime rt(m, Quiet(64));
  FarPtr a, b;
  GetMem(a, 1000);  // 1000 bytes
  GetMem(b, 20);    // 24 bytes
  EXPECT_EQ(MemAvail(), 65536u - 1024);
  EXPECT_EQ(MaxAvail(), 65536u - 1024);
  FreeMem(a, 1000);
  // The 1000-byte hole counts for the total but is smaller than the fresh memory.
  EXPECT_EQ(MemAvail(), 65536u - 24);
  EXPECT_EQ(MaxAvail(), 65536u - 1024);
  FreeMem(b, 20);
  // The last block ended at the top: its hole and the fresh memory above join up.
  EXPECT_EQ(MaxAvail(), 65536u);
}

TEST(Heap, AHoleAtTheTopExtendsIntoFreshMemory) {
  Machine m;
  Runtime rt(m, Quiet(64));
  FarPtr a, b;
  GetMem(a, 40000);
  FreeMem(a, 40000);
  GetMem(b, 60000);  // more than the hole and more than the fresh 25536 bytes
  EXPECT_EQ(b, (FarPtr{0x1000, 0}));
  EXPECT_EQ(rt.heap().top(), 0x10000u + 60000);
  EXPECT_TRUE(rt.heap().free_blocks().empty());
}

TEST(Heap, PartsOfABlockMayBeGivenBackInAnyAddressForm) {
  // A paragraph-aligned 64000-byte buffer from a 64008-byte block: the spare
  // 8 bytes go back at the end (offset 0) or at the start (offset 8).
  for (const uint16_t first : {0, 8}) {
    Machine mm;
    Runtime r(mm, Quiet());
    FarPtr pad;
    if (first != 0) GetMem(pad, first);
    FarPtr p;
    GetMem(p, 64008);
    FarPtr buffer = p;
    if (p.ofs == 0) {
      FreeMem(FarPtr{static_cast<uint16_t>(p.seg + 64000 / 16), 64000 % 16}, 8);
    } else {
      FreeMem(p, 8);
      buffer = FarPtr{static_cast<uint16_t>(p.seg + 1), 0};
    }
    EXPECT_EQ(buffer.ofs, 0) << "pad " << first;
    EXPECT_EQ(MemAvail(), 0x90000u - first - 64000) << "pad " << first;
    FreeMem(buffer, 64000);
    EXPECT_EQ(MemAvail(), 0x90000u - first) << "pad " << first;
  }
}

int g_exit_runs = 0;
void CountExit() { ++g_exit_runs; }

TEST(Heap, ExhaustionEndsTheProgramWithError203) {
  Machine m;
  testing::FakePc pc(m);
  RuntimeSettings s = Quiet(64);
  s.mirror_stdout = true;
  Runtime rt(m, s);
  g_exit_runs = 0;
  ExitProc() = CountExit;
  FarPtr all;
  GetMem(all, 65535);  // rounds to 65536, the whole heap
  EXPECT_EQ(MaxAvail(), 0u);
  ::testing::internal::CaptureStdout();
  int code = -1;
  try {
    FarPtr more;
    GetMem(more, 1);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 203);
  EXPECT_EQ(g_exit_runs, 1);
  EXPECT_EQ(out, "Runtime error 203\n");
  EXPECT_EQ(pc.ScreenText(), "Runtime error 203\r\n");
  EXPECT_EQ(pc.exit_calls, std::vector<int>{203});
}

TEST(Heap, ReleasingMemoryNotInUseIsError204) {
  struct Case {
    const char* what;
    FarPtr p;
    uint16_t size;
  } cases[] = {
      {"already free", {0x1000, 0x0}, 16},  {"overlaps a free block", {0x1000, 0x8}, 16},
      {"above the top", {0x1010, 0x0}, 8},  {"below the origin", {0x0FFF, 0x8}, 8},
      {"not on 8 bytes", {0x1001, 0x4}, 8},
  };
  for (const Case& c : cases) {
    Machine m;
    Runtime rt(m, Quiet());
    FarPtr a, b;
    GetMem(a, 16);  // 10000h..1000Fh
    GetMem(b, 64);  // 10010h..1004Fh
    FreeMem(a, 16);
    int code = -1;
    try {
      FreeMem(c.p, c.size);
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 204) << c.what;
  }
}

TEST(Heap, BlocksLiveInEmulatedMemory) {
  Machine m;
  Runtime rt(m, Quiet());
  FarPtr p;
  GetMem(p, 32);
  WriteMem16(p + 30, 0xBEEF);
  EXPECT_EQ(m.memory().Peek(p.linear() + 30), 0xEF);
  EXPECT_EQ(m.memory().ConventionalSpan(p, 32).size(), 32u);
}

}  // namespace
}  // namespace platform::runtime
