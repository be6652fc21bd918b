#include "server_memory.h"

#include <malloc.h>

namespace inkband::printer_app {
namespace {

// Few enough that freed memory is found again by the next job's threads,
// enough that the threads of jobs on several printers rarely wait on one
// another's allocations.
constexpr int kHeapArenas = 4;

}  // namespace

void LimitHeapArenas() { mallopt(M_ARENA_MAX, kHeapArenas); }

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace inkband::printer_app
