// Documents and photos the printer app reads itself: every page read by the
// host readers, placed on the job's paper as `inkband print` places it
// (documents shrunk to fit the printable area, photos fitted to it, turned
// when that shows them larger), and fed row by row into the job's raster path.
#pragma once

#include <chrono>
#include <climits>
#include <functional>
#include <string>

#include "layout/margins.h"
#include "layout/paper_size.h"
#include "layout/placement.h"
#include "raster_job.h"

namespace inkband::printer_app {

struct PaperRequest {
    host::PaperSize paper;
    host::Margins margins;
    int dpi = 600;  // square
    host::Fitting fitting = host::Fitting::ShrinkToFit;
    int copies = 1;
    int firstPage = 1;  // page range, from 1, inclusive
    int lastPage = INT_MAX;
};

// How long a print job's page waits for the server's memory (memory_budget.h)
// before the job ends aborted: other jobs and previews release theirs as
// their pages end.
inline constexpr std::chrono::milliseconds kJobMemoryPatience = std::chrono::minutes(10);

// Prints the pages of the range, each copy in turn. A reader or layout
// failure is recorded in `job` (FailureKind::Document, with the reason
// inkband/read_error_codes.h gives a reader's fault), which ends the open
// page cleanly; `canceled` is asked between rows and, once true, the open
// page is ended early and no more pages are printed. Each page draws the
// memory its reader and resampler take from ServerMemoryBudget() before its
// first row is read, waiting up to `memoryPatience` (and while !canceled())
// for it; a page that cannot have it fails the job (FailureKind::Memory).
// Returns the pages printed. Does not Finish the job.
int PrintDocumentPages(const std::string& path, const PaperRequest& request, RasterJob& job,
                       const std::function<bool()>& canceled,
                       std::chrono::milliseconds memoryPatience = kJobMemoryPatience);

}  // namespace inkband::printer_app
