// A start after the server was killed mid-job. PAPPL 1.3 loads such a job
// from the state file as `processing` and never ends it; it starts loaded
// pending jobs only when a new job arrives; and the stream the killed job
// was writing stays in its output folder. Here, around PAPPL's loading:
// - before it, each job the state file has as processing is made pending
//   again when its spooled document (or the second name of it kept when a
//   shutdown stopped the job, job_output.h) and its options are still in
//   the spool folder (it prints again from the start), aborted otherwise;
// - after it, the aborted ones get a message, the printers' output folders
//   lose the temporary files of streams that never ended (job_output.h) and
//   the empty file PAPPL's device open made for each interrupted job, and
//   once the system runs its queues are looked at, as PAPPL does when a job
//   arrives (a printer an administrator stopped stays stopped).
#pragma once

#include <string>
#include <vector>

#include <pappl/pappl.h>

namespace inkband::printer_app {

struct InterruptedJob {
    int printerId = 0;
    int jobId = 0;
    std::string name;         // the job's name, which names its output file
    bool printsAgain = false;  // pending again; aborted otherwise
};

// A job the server's shutdown stops prints again at the next start: a second
// name keeps its spooled document (PAPPL removes the document of a job that
// ended), and RecoverStateFile makes the job, saved as aborted, pending again
// with it. True when the job has a document to keep (a raster PAPPL streams
// from the client has none).
bool KeepDocumentForRestart(pappl_job_t* job);

// Rewrites the state file's jobs left processing, as above, and the jobs a
// shutdown stopped whose documents were kept; the rest of the
// file is kept as it is. Returns them (none when the file is missing).
std::vector<InterruptedJob> RecoverStateFile(const std::string& stateFile, const std::string& spoolDirectory);

// After papplSystemLoadState, before the system runs. Also wakes the
// system's loop every second, so that the state it saves when it wakes is
// never more than a second behind the jobs it accepted.
void RecoverJobs(pappl_system_t* system, const std::vector<InterruptedJob>& jobs);

}  // namespace inkband::printer_app
