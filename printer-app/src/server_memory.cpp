#include "server_memory.h"

#include <malloc.h>

namespace inkband::printer_app {
namespace {

// Few enough that freed memory is found again by the next job's threads,
// enough that the threads of jobs on several printers rarely wait on one
// another's allocations.
constexpr int kHeapArenas = 4;

// Blocks this large or larger get mappings of their own, given back whole
// when freed; a fixed threshold also stops glibc from moving it (and the trim
// threshold with it) as blocks come and go. Measured over 400 jobs: with the
// moving threshold, what the server came back to after each round of jobs
// varied from 50 to 125 MB; with this one it stayed at 20-23 MB. A lower
// threshold kept memory as low but made a PDF job's buffers of a few MB
// fresh mappings page after page, about 15 % slower (docs/hardening.md).
constexpr int kOwnMappingBytes = 32 << 20;

}  // namespace

void LimitHeapArenas() {
    mallopt(M_ARENA_MAX, kHeapArenas);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace inkband::printer_app
