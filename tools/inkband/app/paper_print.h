// Printing documents and photos onto paper: each page read by the host
// readers, placed on the paper's printable area and resampled to the
// printer's grid, row by row, into one print job.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/page_selection.h"
#include "app/print_input.h"
#include "inkband/host.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"
#include "layout/placement.h"

namespace inkband::cli {

struct PaperOptions {
    std::string paper = "a4";
    std::string margins = "0";
    std::string fitting;  // fit, fill, actual-size; empty: fit for images, shrink-to-fit for PDF pages
    bool noRotate = false;
    double imageDpi = 0;  // 0: the file's own, else square pixels at the printer's resolution
};

// The resolution pages are laid out at: the job's, or 600 dpi for a job
// whose resolution is not a number of dots per inch.
int PrinterDpi(const host::PrintSettings& settings);

// A job onto paper before any page is read: the paper at the printer's
// resolution, and every page to print in order.
struct PaperJob {
    struct Page {
        std::size_t input = 0;  // of `inputs`
        int index = 0;          // within it, from 0
    };
    host::PaperSize paper;
    host::PageGeometry geometry;
    std::vector<PrintInput> inputs;
    std::vector<Page> pages;
};

// Throws HostError: kExitUsage for a paper or margins the layout refuses and
// for pages past a document's end.
PaperJob PlanPaperJob(std::vector<PrintInput> inputs, const PaperOptions& paper, const PageSelection& selection,
                      int dpi);

// What one page onto paper was.
struct PaperPageReport {
    std::string source;  // the file, and the page of a document of several
    host::Fitting fitting = host::Fitting::Fit;
    host::PageInfo content;     // as read
    host::Placement placement;  // on the whole paper, in printer pixels
};

// Reads, places and resamples every page of the plan, each as one page of
// `job` (the whole paper); with no job, as a dry run, the page rows are made
// and dropped, so that a dry run reads what printing would and fails alike.
// Throws HostError: the exit code of a file's fault (reported_errors.h),
// kExitUsage for a placement the layout refuses, and what the job throws.
std::vector<PaperPageReport> PrintPaperPages(const PaperJob& plan, const PaperOptions& paper, int dpi,
                                             host::PrintJob* job);

}  // namespace inkband::cli
