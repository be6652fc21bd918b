// What a job asks for, read from PAPPL into the host library's job ticket:
// the job's attributes with the printer's defaults for those it leaves out,
// or the printer's defaults alone for a document that is not a job (the
// print preview). Everything the ticket then decides is the host library's.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "inkband/job_ticket.h"

namespace inkband::printer_app {

// Whose paper a job prints on: a document always goes on the job's media
// (the printer's default when it names none); a raster is a page of its
// own unless the job names a media, onto which it is then placed.
enum class JobPaper { Always, WhenAsked };

// The job's media (size and margins), print-scaling, orientation-requested,
// copies, multiple-document-handling, page-ranges, print-color-mode,
// print-quality (and the resolution PAPPL chose for it), media-type,
// print-content-optimize and inkband-mode. Throws host::HostError
// (kExitBadMode) for an inkband-mode that is no preset.
host::JobTicket TicketOfJob(pappl_job_t* job, const pappl_pr_options_t& options, JobPaper paper);

// The job's inkband-mode as named (the printer's default when the job names
// none): "auto" or a preset, for the job's log.
std::string ModeNameOfJob(pappl_job_t* job);

// The same from the printer's defaults: one copy of every page.
host::JobTicket TicketOfPrinter(pappl_printer_t* printer);

// Threads every job's rows are built with (the server's `threads` option;
// 0, the default, one per core). Set once at start, read by job threads.
void SetJobThreads(int threads);

}  // namespace inkband::printer_app
