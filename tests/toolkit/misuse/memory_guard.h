// What a toolkit call may write, checked by comparing the emulated memory
// before and after it: conventional memory (vectors, BIOS data, the program's
// own memory) outside the heap blocks, free stack and name buffer the toolkit
// may use, and video memory outside the page or segment the call draws on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bios/bios_data.h"
#include "platform/core/address_space.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_pc.h"
#include "toolkit/modes.h"

namespace misuse {

// Which video memory the call may change.
enum class Video : uint8_t {
  kNone,  // none: the call draws nothing (or nothing shows in this mode)
  // The page ActivePage names, never one past LastPage: for the calls that
  // clamp their page and clear or copy it whole.
  kActivePage,
  // The 64 KB from ActiveSegment on: drawing is not clipped and its offsets
  // wrap there (docs/toolkit.md), so only beyond them is a write a fault.
  kActiveSegment,
  // The CPU window onto video memory (64 or 128 KB), where a picture's rows go
  // whatever the page.
  kWindow,
};

struct Range {
  uint32_t start;
  uint32_t end;  // one past
  bool Holds(uint32_t a) const { return a >= start && a < end; }
};

class MemoryGuard {
 public:
  explicit MemoryGuard(const support::TestPc& pc) : pc_(pc) {
    auto& memory = pc_.machine().memory();
    conventional_.resize(platform::kConventionalEnd);
    for (uint32_t a = 0; a < platform::kConventionalEnd; ++a) conventional_[a] = memory.Peek(a);
    vram_ = pc_.state().vram;
    const auto& heap = platform::runtime::Runtime::Current().heap();
    owned_ = InUse();
    top_ = heap.top();
    mem_avail_ = heap.MemAvail();
    // The free part of the stack holds the call's own local buffers, and the
    // run time's name buffer the file name of a DOS call (a program's string).
    const uint32_t stack = uint32_t{platform::runtime::kStackSegment} * 16;
    owned_.push_back({stack, stack + platform::runtime::Runtime::Current().stack_pointer()});
    const uint32_t names = uint32_t{platform::runtime::kNameBufferSegment} * 16;
    owned_.push_back({names, names + 256});
  }

  // One line per changed byte the call had no right to (the first `limit`),
  // then the count, and a line when the heap has less free memory than
  // before; empty when all is well.
  std::string Changes(Video video, int limit = 16) const {
    std::vector<Range> allowed = owned_;
    for (const Range& r : InUse()) allowed.push_back(r);
    const auto& heap = platform::runtime::Runtime::Current().heap();
    allowed.push_back({top_, heap.top()});  // fresh memory the call took
    // The BIOS's timer tick advances with virtual time: the tick count and
    // the midnight flag. Every other BIOS data byte changes only through a
    // BIOS call, which none of these calls has cause to make.
    allowed.push_back({platform::bios::BdaLinear(platform::bios::kBdaTickCount),
                       platform::bios::BdaLinear(platform::bios::kBdaMidnightFlag) + 1});

    std::string out;
    int count = 0;
    auto& memory = pc_.machine().memory();
    for (uint32_t a = 0; a < platform::kConventionalEnd; ++a) {
      const uint8_t now = memory.Peek(a);
      if (now == conventional_[a] || Allowed(allowed, a)) continue;
      if (count++ < limit) out += Line("memory", a, conventional_[a], now);
    }
    {
      const std::vector<uint8_t>& vram = pc_.state().vram;
      const Range page = Concerned(video);
      for (size_t i = 0; i < vram.size() && i < vram_.size(); ++i) {
        if (vram[i] == vram_[i] || page.Holds(static_cast<uint32_t>(i / 4))) continue;
        if (count++ < limit) {
          out += Line(i % 4 == 0   ? "plane 0"
                      : i % 4 == 1 ? "plane 1"
                      : i % 4 == 2 ? "plane 2"
                                   : "plane 3",
                      static_cast<uint32_t>(i / 4), vram_[i], vram[i]);
        }
      }
    }
    if (count > 0) out += std::to_string(count) + " bytes written outside\n";
    // And the heap intact: every block the call took given back.
    if (heap.MemAvail() != mem_avail_) {
      out += "heap: MemAvail " + std::to_string(mem_avail_) + " before, " +
             std::to_string(heap.MemAvail()) + " after\n";
    }
    return out;
  }

 private:
  // The plane offsets the call may write, from the state after it.
  static Range Concerned(Video video) {
    const uint32_t segment =
        uint32_t{static_cast<uint16_t>(ScreenState.ActiveSegment - 0xA000)} * 16;
    switch (video) {
      case Video::kNone:
        break;
      case Video::kActivePage: {
        const uint8_t page = ScreenState.ActivePage < ScreenState.LastPage ? ScreenState.ActivePage
                                                                           : ScreenState.LastPage;
        const uint32_t start = uint32_t{page} * ScreenState.PageParagraphs * 16;
        return {start, start + ScreenState.PageBytes};
      }
      case Video::kActiveSegment:
        return {segment, segment + 0x10000};
      case Video::kWindow:
        return {0, ScreenState.Has512K ? 0x20000u : 0x10000u};
    }
    return {0, 0};
  }

  static bool Allowed(const std::vector<Range>& allowed, uint32_t a) {
    for (const Range& r : allowed) {
      if (r.Holds(a)) return true;
    }
    return false;
  }

  // The heap's blocks in use: from its origin to its top, less the free ones.
  static std::vector<Range> InUse() {
    const auto& heap = platform::runtime::Runtime::Current().heap();
    std::vector<Range> used;
    uint32_t at = heap.origin();
    for (const auto& [start, size] : heap.free_blocks()) {
      if (start > at) used.push_back({at, start});
      at = start + size;
    }
    if (heap.top() > at) used.push_back({at, heap.top()});
    return used;
  }

  static std::string Line(const char* where, uint32_t address, uint8_t was, uint8_t now) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %05X: %02X -> %02X\n", where, address, was, now);
    return text;
  }

  const support::TestPc& pc_;
  std::vector<uint8_t> conventional_;
  std::vector<uint8_t> vram_;
  std::vector<Range> owned_;
  uint32_t top_ = 0;
  uint32_t mem_avail_ = 0;
};

}  // namespace misuse
