#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/bus.h"

namespace platform::runtime {
namespace {

Runtime* g_current = nullptr;

constexpr uint32_t kParagraph = 16;

uint32_t HeapEnd(uint32_t heap_kb) {
  const uint32_t origin = kHeapOriginSegment * kParagraph;
  const uint32_t limit = kHeapEndLimitSegment * kParagraph;
  if (heap_kb == 0 || heap_kb >= (limit - origin) / 1024) return limit;
  return origin + heap_kb * 1024;
}

}  // namespace

RuntimeSettings RuntimeSettingsFromEnvironment() {
  RuntimeSettings settings;
  if (const char* text = std::getenv("UNCHAINED_HEAP_KB"); text != nullptr && *text != '\0') {
    char* stop = nullptr;
    const unsigned long kb = std::strtoul(text, &stop, 10);
    if (*stop == '\0') settings.heap_kb = static_cast<uint32_t>(std::min<unsigned long>(kb, 1024));
  }
  return settings;
}

Runtime::Runtime(Machine& machine, const RuntimeSettings& settings)
    : machine_(machine),
      settings_(settings),
      heap_(kHeapOriginSegment * kParagraph, HeapEnd(settings.heap_kb)),
      random_seed_(settings.random_seed_time) {
  g_current = this;
}

Runtime::~Runtime() {
  if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::Current() {
  if (g_current == nullptr) throw std::logic_error("no run time is running");
  return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

FarPtr PutAsciiz(std::string_view name) {
  const FarPtr start{kNameBufferSegment, 0};
  name = name.substr(0, std::min<size_t>(name.find('\0'), 255));
  FarPtr at = start;
  for (const char c : name) {
    WriteMem8(at, static_cast<uint8_t>(c));
    at += 1;
  }
  WriteMem8(at, 0);
  return start;
}

}  // namespace platform::runtime
