// The server's heap against the many threads of its jobs. glibc's malloc
// gives each thread that allocates an arena of its own, up to eight a core,
// and keeps what is freed in it for that arena's next use: with a pool and
// page workers per job, memory the budget has long given back stays with
// threads that ended, and the server grew by gigabytes over a few hundred
// jobs (docs/hardening.md).
#pragma once

namespace inkband::printer_app {

// Caps the arenas the server's threads share and fixes the size from which
// blocks get mappings of their own (before its threads start).
void LimitHeapArenas();

// Hands memory the ended job freed back to the system, from every arena.
void ReturnFreedMemory();

}  // namespace inkband::printer_app
