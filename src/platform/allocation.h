// Zero-filled allocation for every block the module owns.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inkband {

// A zero-filled block of `bytes` bytes, or null when the allocation fails.
void* AllocateZeroed(std::size_t bytes);

// Releases a block from AllocateZeroed; null does nothing.
void ReleaseBlock(void* block);

// Releases the block `holder` points to and leaves `holder` null, so no block
// is ever released twice.
template <typename T>
inline void Release(T*& holder) {
    ReleaseBlock(holder);
    holder = nullptr;
}

#if defined(INKBAND_ALLOCATION_HOOK)
// Test hook: make the n-th allocation from now on fail (1 is the next one);
// 0 turns failing off.
void FailAllocationNumber(std::int64_t n);
// Blocks allocated and not yet released.
std::int64_t LiveBlocks();
// Allocations attempted since the start of the process.
std::int64_t AllocationsAttempted();
#endif

}  // namespace inkband
