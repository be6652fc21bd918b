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
// threshold with it) as blocks come and go. Measured: with the moving
// threshold, what the server came back to after each round of the load test
// varied from 50 to 125 MB; with a fixed one, 20-23 MB. At 32 MB, blocks
// freed in one arena stayed while others grew, and the memory test's peak
// passed its budget (148 MB against 127) one run in four; at 8 MB it stays
// at 90 MB. The price: a PDF job's page buffers of a few MB are fresh
// mappings page after page (docs/hardening.md).
constexpr int kOwnMappingBytes = 8 << 20;

}  // namespace

// Under AddressSanitizer its own allocator stands in for glibc's, whose
// arenas then hold nothing and are never set up: malloc_trim walked their
// empty bins and crashed the server (a job's end and the preview thread
// trimming at once). There is nothing of glibc's to tune or hand back.
#if defined(__SANITIZE_ADDRESS__)
void LimitHeapArenas() {}

void ReturnFreedMemory() {}
#else
void LimitHeapArenas() {
    mallopt(M_ARENA_MAX, kHeapArenas);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void ReturnFreedMemory() { malloc_trim(0); }
#endif

}  // namespace inkband::printer_app
