// libFuzzer target: the run time's buffered stream on fuzzed file contents and
// a fuzzed sequence of reads (into host and emulated memory) and seeks. Every
// read must bring the file's bytes, or zeros and a sticky status where the
// file ends first, as a model of a plain file says; the buffer goes back at Done.
//
// Input: buffer size (2 bytes), the number of calls (1 byte), 3 bytes a call
// (what, then a 16-bit count or position), and the file's contents after them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/bus.h"
#include "platform/runtime/heap.h"
#include "platform/runtime/stream.h"
#include "tests/fuzz/fuzz_pc.h"

namespace {

constexpr uint16_t kMaxBuffer = 16384;
constexpr uint16_t kMaxRead = 4096;

struct World {
  fuzzing::FuzzPc machine;
  platform::FarPtr destination{};
  uint32_t mem_avail = 0;
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World;
    w->machine = fuzzing::StartFuzzPc("stream_fuzz");
    platform::runtime::GetMem(w->destination, kMaxRead);
    // The run time never lowers its top: take the largest buffer once first.
    platform::FarPtr buffer;
    platform::runtime::GetMem(buffer, kMaxBuffer);
    platform::runtime::FreeMem(buffer, kMaxBuffer);
    w->mem_avail = platform::runtime::MemAvail();
    return w;
  }();
  return *world;
}

[[noreturn]] void Fail(const char* what, size_t call) {
  std::fprintf(stderr, "call %zu: %s\n", call, what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return -1;
  const uint16_t buffer_size =
      static_cast<uint16_t>(1 + fuzzing::PeekLe16(data, size, 0) % kMaxBuffer);
  const size_t calls = data[2];
  const size_t file_at = std::min(size, 3 + 3 * calls);
  const uint8_t* file = data + file_at;
  const uint32_t file_size = static_cast<uint32_t>(size - file_at);

  World& w = TheWorld();
  fuzzing::PutInput(w.machine.dir / "S.DAT", file, file_size);
  platform::runtime::Stream s;
  s.Open("S.DAT", buffer_size);
  if (s.status() != 0 || s.Size() != file_size) Fail("open", 0);

  uint32_t position = 0;
  bool failed = false;
  std::vector<uint8_t> got(kMaxRead);
  for (size_t call = 0; 3 + 3 * call + 3 <= file_at; ++call) {
    const uint8_t* op = data + 3 + 3 * call;
    const uint16_t arg = static_cast<uint16_t>(op[1] | (op[2] << 8));
    if (op[0] % 3 == 2) {
      // Some seeks land past the end, where the next read fails.
      const uint32_t to = arg % (file_size + 64);
      s.Seek(to);
      if (!failed) position = to;
    } else {
      const uint16_t count = arg % (kMaxRead + 1);
      if (op[0] % 3 == 0) {
        s.Read(got.data(), count);
      } else {
        s.Read(w.destination, count);
        for (uint16_t i = 0; i < count; ++i) got[i] = platform::ReadMem8(w.destination + i);
      }
      const bool fits = !failed && position + count <= file_size;
      if (count != 0 && !fits) failed = true;
      for (uint16_t i = 0; i < count; ++i) {
        if (got[i] != (fits ? file[position + i] : 0)) Fail("a byte read", call);
      }
      if (fits) position += count;
    }
    if ((s.status() != 0) != failed) Fail("status", call);
    if (!failed && s.Position() != position) Fail("position", call);
  }
  s.Done();
  s.Done();
  if (platform::runtime::MemAvail() != w.mem_avail) Fail("the buffer not given back", calls);
  return 0;
}
