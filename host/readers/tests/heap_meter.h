// The bytes this program holds from malloc, and the most it held since the
// last reset, counted by taking malloc's place (heap_meter.cpp): for tests
// that check what a decoder allocates against what it said it would.
// Not for sanitizer builds, whose allocator must stay in place.
#pragma once

#include <cstdint>

namespace inkband::host::testing {

std::uint64_t HeapBytesHeld();
// Starts a new peak at what is held now.
void ResetHeapPeak();
std::uint64_t HeapPeak();

}  // namespace inkband::host::testing
