/*
 * Wraps the platform's zero-filling allocator, GlobalAlloc on Windows and calloc elsewhere; blocks
 * must come back through ReleaseBlock so that each meets its matching deallocator.
 */
#include "platform/allocation.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace inkband {

#if defined(INKBAND_ALLOCATION_HOOK)
// Only the test build of the module carries these counters.
namespace {
std::int64_t attempted = 0;
std::int64_t failAt = 0;
std::int64_t live = 0;
}  // namespace

// Kept as an absolute attempt number: after 10 attempts, n = 1 stores 11, so just that one
// allocation fails.
void FailAllocationNumber(std::int64_t n) { failAt = n > 0 ? attempted + n : 0; }
std::int64_t LiveBlocks() { return live; }
std::int64_t AllocationsAttempted() { return attempted; }
#endif

void* AllocateZeroed(std::size_t bytes) {
#if defined(INKBAND_ALLOCATION_HOOK)
    ++attempted;
    if (failAt != 0 && attempted == failAt) return nullptr;
#endif
    // calloc may return null for zero bytes, which would look like a failed allocation.
    if (bytes == 0) bytes = 1;
#if defined(_WIN32)
    void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
#else
    void* block = std::calloc(1, bytes);
#endif
#if defined(INKBAND_ALLOCATION_HOOK)
    if (block != nullptr) ++live;
#endif
    return block;
}

void ReleaseBlock(void* block) {
    if (block == nullptr) return;
#if defined(INKBAND_ALLOCATION_HOOK)
    --live;
#endif
#if defined(_WIN32)
    GlobalFree(block);
#else
    std::free(block);
#endif
}

}  // namespace inkband
