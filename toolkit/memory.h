// Unit memory: heap allocations that keep a reserve free above the heap's top,
// and paragraph-aligned blocks that one segment addresses from offset 0.
#pragma once

#include <cstdint>

#include "platform/core/far_ptr.h"

// Paragraphs (4096 bytes) that must stay free between the heap's top and its end.
extern uint16_t HeapReserve;

bool HeapIsLow();
// Size bytes from the heap, or nil when taking them leaves the heap low.
platform::FarPtr SafeGetMem(uint16_t Size);
// Size rounded up to a multiple of 8, starting at offset 0 of its segment; nil
// as SafeGetMem. Released later with FreeMem and the size asked for.
platform::FarPtr AlignedGetMem(uint16_t Size);
