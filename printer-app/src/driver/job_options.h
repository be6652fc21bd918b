// What a job asks for, read from PAPPL: its print options as PAPPL resolved
// them, or the printer's defaults for a document that is not a job (the
// print preview). The mode and the paper then come from job_mode.h and
// document_pages.h.
#pragma once

#include <pappl/pappl.h>

#include "driver/document_pages.h"
#include "driver/job_mode.h"

namespace inkband::printer_app {

// The job's colour mode, quality, media type, content and inkband-mode (the
// printer's default when the job names none).
JobChoices ChoicesOfJob(pappl_job_t* job, const pappl_pr_options_t& options);
// The same from the printer's defaults; an "auto" colour mode prints in colour.
JobChoices ChoicesOfPrinter(pappl_printer_t* printer);

// The job's paper, margins, resolution, fitting (`document`: shrunk to fit,
// else fitted), copies and page range.
PaperRequest PaperOfJob(const pappl_pr_options_t& options, bool document);
// The printer's default paper at its default quality's resolution, one copy of every page.
PaperRequest PaperOfPrinter(pappl_printer_t* printer, bool document);

}  // namespace inkband::printer_app
