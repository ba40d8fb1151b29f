#include "toolkit/memory.h"

#include "platform/runtime/heap.h"

using platform::FarPtr;
using platform::runtime::FreeMem;
using platform::runtime::GetMem;
using platform::runtime::HeapEndSegment;
using platform::runtime::HeapTopSegment;

uint16_t HeapReserve = 256;

bool HeapIsLow() {
  // Only the fresh memory above the top counts: the free list may be fragmented.
  return static_cast<uint16_t>(HeapEndSegment() - HeapTopSegment()) < HeapReserve;
}

FarPtr SafeGetMem(uint16_t Size) {
  FarPtr p;
  GetMem(p, Size);
  if (!p.null() && HeapIsLow()) {
    FreeMem(p, Size);
    p = FarPtr{};
  }
  return p;
}

FarPtr AlignedGetMem(uint16_t Size) {
  Size = static_cast<uint16_t>((Size + 7) & 0xFFF8);
  // Eight bytes more than asked: the heap's blocks start at offset 0 or 8, so
  // one end of the larger block can always be given back.
  FarPtr p = SafeGetMem(static_cast<uint16_t>(Size + 8));
  if (p.null()) return p;
  if (p.ofs == 0) {
    FreeMem(FarPtr{static_cast<uint16_t>(p.seg + Size / 16), static_cast<uint16_t>(Size & 0x0F)},
            8);
    return p;
  }
  FreeMem(p, 8);
  return FarPtr{static_cast<uint16_t>(p.seg + 1), 0};
}
