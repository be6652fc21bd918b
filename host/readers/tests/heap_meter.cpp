/*
 * Keeps the total of bytes in live heap blocks and the highest value it has reached, by defining
 * malloc and its relatives and forwarding them to glibc. New blocks pass through Counted, which
 * raises both atomics, and freed ones through Uncount. Both ask malloc_usable_size, so what is
 * added for a block is what is later taken off, often a little more than was requested.
 */
#include "heap_meter.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's own allocator under the names the program's replacements forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::uint64_t> held{0};
std::atomic<std::uint64_t> peak{0};

void* Counted(void* pointer) {
    if (pointer != nullptr) {
        // fetch_add returns the total before the addition, so the size is added once more. A
        // failed exchange reloads `seen`, and the loop ends once another thread has stored a peak
        // at least as high.
        const std::uint64_t now = held.fetch_add(malloc_usable_size(pointer)) + malloc_usable_size(pointer);
        std::uint64_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    return pointer;
}

void Uncount(void* pointer) {
    if (pointer != nullptr) held.fetch_sub(malloc_usable_size(pointer));
}

}  // namespace

// Every allocation of the program, C++'s operator new and the image
// libraries' included, comes through these.
extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }

void* realloc(void* pointer, std::size_t size) {
    // Read first, because the old block may be gone after the call. Its size comes off before the
    // new one is counted, so growing 100 bytes to 200 raises the peak by 100, not 200.
    const std::uint64_t before = pointer != nullptr ? malloc_usable_size(pointer) : 0;
    void* moved = __libc_realloc(pointer, size);
    if (moved == nullptr && size != 0) return nullptr;  // the old block stays as it was
    held.fetch_sub(before);
    return Counted(moved);
}

void free(void* pointer) {
    // Must come before the release: a freed block can no longer be asked its size.
    Uncount(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* pointer = memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *out = pointer;
    return 0;
}

}  // extern "C"

namespace inkband::host::testing {

std::uint64_t HeapBytesHeld() { return held.load(); }

void ResetHeapPeak() { peak.store(held.load()); }

std::uint64_t HeapPeak() { return peak.load(); }

}  // namespace inkband::host::testing
