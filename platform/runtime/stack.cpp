#include "platform/runtime/stack.h"

#include "platform/runtime/exit_chain.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {

StackBuffer::StackBuffer(uint16_t size) : taken_(static_cast<uint16_t>((size + 1u) & ~1u)) {
  uint16_t& sp = Runtime::Current().stack_pointer();
  if (taken_ > sp) RunError(kStackOverflowError);
  sp = static_cast<uint16_t>(sp - taken_);
  ptr_ = FarPtr{kStackSegment, sp};
}

StackBuffer::~StackBuffer() {
  if (Runtime::HasCurrent()) Runtime::Current().stack_pointer() += taken_;
}

}  // namespace platform::runtime
