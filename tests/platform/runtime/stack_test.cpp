#include "platform/runtime/stack.h"

#include <gtest/gtest.h>

#include "platform/exit_codes.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

RuntimeSettings Quiet() {
  RuntimeSettings s;
  s.mirror_stdout = false;
  return s;
}

TEST(StackBuffer, BuffersNestDownwardsAndComeBack) {
  Machine m;
  Runtime rt(m, Quiet());
  {
    StackBuffer a(64);
    EXPECT_EQ(a.ptr(), (FarPtr{kStackSegment, kStackSize - 64}));
    {
      StackBuffer b(3);  // rounded up to a word
      EXPECT_EQ(b.ptr(), (FarPtr{kStackSegment, kStackSize - 64 - 4}));
    }
    StackBuffer c(10);
    EXPECT_EQ(c.ptr(), (FarPtr{kStackSegment, kStackSize - 64 - 10}));
  }
  EXPECT_EQ(rt.stack_pointer(), kStackSize);
  // The stack ends where the heap begins.
  EXPECT_EQ((FarPtr{kStackSegment, kStackSize}).linear(), kHeapOriginSegment * 16u);
}

TEST(StackBuffer, OverflowIsError202) {
  Machine m;
  Runtime rt(m, Quiet());
  StackBuffer big(kStackSize - 2);
  int code = -1;
  try {
    StackBuffer more(4);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 202);
  EXPECT_EQ(rt.stack_pointer(), 2);  // the failed request took nothing
}

}  // namespace
}  // namespace platform::runtime
