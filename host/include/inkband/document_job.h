// Documents and photos printed from their files: the document side of the
// job pipeline. It owns what a ticket (inkband/job_ticket.h) decides before
// pixels exist: which files print onto paper and which pixel for pixel,
// which pages, whether the job is grey (print-color-mode auto), the print
// mode, the line width; then, page by page, how each page meets the paper (print-scaling,
// orientation-requested, margins) and its resampling to the printer's grid.
// Its pages go into a RasterJob (inkband/raster_job.h), which sends the
// copies.
//
//   host::DocumentJobPlan plan = host::PlanDocumentJob(ticket, {"report.pdf"});
//   host::RasterJob job(ticket, sink, plan.rasterSetup());
//   host::PrintDocumentPages(plan, &job);
//   job.Finish();   // then job.failure() tells what went wrong, if anything
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inkband/job_ticket.h"
#include "inkband/raster_job.h"
#include "inkband/readers/document.h"
#include "layout/page_geometry.h"
#include "layout/placement.h"

namespace inkband::host {

struct DocumentJobPlan {
    struct Input {
        std::string path;  // the file's name in messages
        std::string file;  // where it is read from: threads that read pages ahead open it again
        std::shared_ptr<Document> document;
    };
    struct Page {
        std::size_t input = 0;  // of `inputs`
        int index = 0;          // within it, from 0
    };
    JobTicket ticket;
    std::vector<Input> inputs;
    std::vector<Page> pages;  // one copy of the job, in order
    // Onto paper (the ticket's, or the paper table's default), or each page at its own
    // pixel size, one printer pixel each (PNG and PNM without a paper).
    bool onPaper = true;
    PaperSize paper;
    PageGeometry geometry;  // the paper at the job's resolution, when onPaper
    bool grey = false;      // every page is grey (print-color-mode auto)
    PrintSettings settings;
    int lineWidth = 0;  // the widest page, in printer pixels
    // Told, as each page is opened, of what it warns about (an embedded
    // colour profile ignored, and why), the page named; a front end sends
    // it to the job's log. Unset: the warnings are in the reports alone.
    std::function<void(const std::string& message)> warn;

    RasterJobSetup rasterSetup(PrintObserver* observer = nullptr) const {
        RasterJobSetup setup;
        setup.settings = settings;
        setup.lineWidth = lineWidth;
        setup.selectPages = false;
        setup.observer = observer;
        return setup;
    }
};

// Opens every file (by its content, never its name), selects the pages,
// and decides the paper, the colour, the content and the mode. With
// print-color-mode auto (and no mode override) every page is looked at:
// images by their pixel format, PDF pages from a coarse rendering of each.
// Throws HostError: a file's fault with its exit code
// (inkband/read_error_codes.h), kExitUsage for a paper or margins the
// layout refuses and for page-ranges past a document's end.
// `names`, when given, name the files in messages instead of their paths (a
// server's spool path is nobody's business).
DocumentJobPlan PlanDocumentJob(const JobTicket& ticket, const std::vector<std::string>& paths,
                                const std::vector<std::string>& names = {});

// The most memory the pages read ahead of the one printing hold together:
// their readers' and halftoners' working memory and room for their
// halftoned rows (a reader that starts when the pages in hand hold just
// under it may add its own).
inline constexpr std::uint64_t kPagesAheadBytes = std::uint64_t{512} << 20;

// What one printed page was.
struct DocumentPageReport {
    std::string source;  // the file, and the page of a document of several
    PageInfo content;    // as read; content.colour: the profile converted from, the intent, warnings
    std::optional<Placement> placement;  // on the whole paper, in printer pixels; none: pixel for pixel
    Fitting fitting = Fitting::Fit;
};

// The memory a page's reader and rows take (bytes, known before its first
// row is read; with threads, also the rows made ahead of the page's turn),
// asked of the front end: `hold` is kept until the page ends; a `refusal`
// fails the job with FailureKind::Memory and that message when the page's
// turn comes. With threads the hook is called on the threads that read pages
// ahead, one call at a time and in page order, and should stop waiting once
// `abandoned()` says true (the job has no more use for the page).
struct PageMemoryGrant {
    std::shared_ptr<void> hold;
    std::optional<std::string> refusal;
};
using PageMemoryHook = std::function<PageMemoryGrant(std::uint64_t bytes, int page, const PageInfo& info,
                                                     const std::function<bool()>& abandoned)>;

// Reads, places and resamples every page of the plan into `job`, one sheet
// each. A file's fault or a layout refusal is recorded in `job` (which ends
// the open page cleanly) and ends the loop; a stopped job ends it too.
// With ticket.threads other than 1, the next pages are read, rendered and
// halftoned on threads of their own while the page before them prints
// (within kPagesAheadBytes), with the plan's settings: `job` must print with
// them (plan.rasterSetup()). The rows, and so the stream, are the same
// bytes, and a page's fault still surfaces when that page's turn comes.
// Those threads are joined before this returns.
// With no job, as a dry run, rows are made and dropped, so that a dry run
// reads what printing would and fails alike; a fault then throws HostError
// with its exit code. Does not Finish the job.
std::vector<DocumentPageReport> PrintDocumentPages(const DocumentJobPlan& plan, RasterJob* job,
                                                   const PageMemoryHook& reserveMemory = {});

}  // namespace inkband::host
