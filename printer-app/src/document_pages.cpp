/*
 * Turns a document into raster pages for one job. The page geometry is computed once from the
 * paper request, then each page of each copy is opened, given its memory, placed, and resampled
 * row by row into the RasterJob. Failures are recorded in the job rather than returned, so the
 * loop asks job.failure() between steps. A cancel in the middle of a page leaves the row loop as
 * an exception, caught where the open page can still be ended.
 */
#include "document_pages.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "inkband/read_error_codes.h"
#include "inkband/readers/document.h"
#include "layout/layout_error.h"
#include "layout/page_geometry.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"
#include "memory_budget.h"

namespace inkband::printer_app {
namespace {

// Thrown out of the row loop when the job is cancelled.
struct Cancelled {};

// Used both to estimate a page's memory and to print it, so the reservation is worked out for the
// very placement that is printed.
host::Placement PlacementOf(const host::PageInfo& info, const host::PageGeometry& geometry, host::Fitting fitting) {
    host::Content content{{info.width, info.height}, std::nullopt};
    // A resolution counts only when both axes have one: 300 x 0 is passed on as no resolution at
    // all.
    if (info.dpiX > 0 && info.dpiY > 0) content.resolution = host::ContentResolution{info.dpiX, info.dpiY};
    host::PlacementOptions options;
    options.fitting = fitting;
    return host::PlaceContent(geometry, content, options);
}

// Has to agree with the channel count PrintPage gives its resampler, or the memory reserved would
// not match what is used.
int ResamplerChannels(const host::PageInfo& info) { return info.format == host::PixelFormat::Grey ? 1 : 3; }

// The page's share of the server's memory, for as long as it is read: what
// its reader and the resampler will allocate. Empty, with the job failed
// (or cancelled), when the page cannot have it.
MemoryBudget::Reservation ReservePageMemory(const host::PageReader& reader, const host::PageGeometry& geometry,
                                            host::Fitting fitting, int number, RasterJob& job,
                                            const std::function<bool()>& canceled,
                                            std::chrono::milliseconds patience) {
    const host::PageInfo& info = reader.Info();
    const std::uint64_t bytes =
        reader.WorkingBytes() + host::RowResampler::WorkingBytes(PlacementOf(info, geometry, fitting), ResamplerChannels(info));
    MemoryBudget& budget = ServerMemoryBudget();
    MemoryBudget::Outcome outcome = budget.Reserve(bytes, patience, canceled);
    // GaveUp records no failure: the caller sees only an empty reservation and stops printing.
    if (outcome.refusal && *outcome.refusal != MemoryBudget::Refusal::GaveUp) {
        job.Fail(FailureKind::Memory,
                 DescribeRefusal(*outcome.refusal, "page " + std::to_string(number) + " (" + std::to_string(info.width) +
                                                       " x " + std::to_string(info.height) + " pixels)",
                                 bytes, budget.limit(), patience),
                 host::job_reason::kDocumentUnprintableError);
    }
    return std::move(outcome.reservation);
}

void PrintPage(host::PageReader& reader, const host::PageGeometry& geometry, host::Fitting fitting, RasterJob& job,
               const std::function<bool()>& canceled) {
    const host::PageInfo& info = reader.Info();
    const host::Placement placement = PlacementOf(info, geometry, fitting);
    const bool grey = info.format == host::PixelFormat::Grey;
    host::RowResampler resampler(placement, grey ? 1 : 3);
    // The raster page takes the paper geometry's size and resolution, not the image's own.
    RasterPage page{geometry.page.width, geometry.page.height, geometry.resolution.x, geometry.resolution.y,
                    grey ? RasterColour::Grey : RasterColour::Rgb};
    if (!job.StartPage(page)) return;
    host::ResamplePage(
        resampler, [&reader](std::span<std::uint8_t> row) { reader.ReadRows(1, row.data()); },
        [&job, &canceled](std::span<const std::uint8_t> row) {
            // The row callback returns nothing, so throwing is how it stops ResamplePage. A row
            // the job refuses takes the same way out, and EndPage below is skipped in both cases.
            if (canceled()) throw Cancelled{};
            if (!job.WriteLine(row)) throw Cancelled{};
        });
    job.EndPage();
}

}  // namespace

int PrintDocumentPages(const std::string& path, const PaperRequest& request, RasterJob& job,
                       const std::function<bool()>& canceled, std::chrono::milliseconds memoryPatience) {
    // Declared outside the try, so pages finished before a failure or cancel are still counted in
    // the result.
    int printed = 0;
    try {
        const host::PageGeometry geometry =
            host::ComputePageGeometry(request.paper, request.margins, host::Resolution{request.dpi, request.dpi});
        const std::unique_ptr<host::Document> document = host::OpenDocument(path);
        const int first = std::max(request.firstPage, 1);
        // With 5 pages, a range of 2 to INT_MAX becomes 2 to 5. A range of 7 to 9 becomes 7 to 5,
        // so the loop below never runs and the result is 0.
        const int last = std::min(request.lastPage, document->PageCount());
        host::PageOptions pageOptions;
        pageOptions.renderDpi = request.dpi;
        pageOptions.cmykAsRgb = true;
        // Copies come out collated: 2 copies of pages 1 to 3 print 1, 2, 3, 1, 2, 3 and count as
        // 6. A count of 0 or less prints one copy.
        for (int copy = 0; copy < std::max(request.copies, 1); ++copy) {
            for (int number = first; number <= last; ++number) {
                if (canceled() || job.failure()) return printed;
                MemoryBudget::Reservation memory;  // released after the reader's buffers are
                const std::unique_ptr<host::PageReader> reader = document->OpenPage(number - 1, pageOptions);
                // The size comes from the opened reader, so the reservation can only be filled in
                // here, although it is declared ahead of the reader.
                memory = ReservePageMemory(*reader, geometry, request.fitting, number, job, canceled, memoryPatience);
                if (!memory) return printed;
                PrintPage(*reader, geometry, request.fitting, job, canceled);
                // A failure can be recorded without an exception, and such a page is not counted.
                if (job.failure()) return printed;
                ++printed;
            }
        }
    } catch (const Cancelled&) {
        // Caught outside both loops, so the remaining pages and copies are dropped too.
        job.EndPageEarly();
    } catch (const host::ReadError& error) {
        // The job's message is read by whoever printed: it names the
        // document, not the spool file's path.
        job.Fail(FailureKind::Document, "the document: " + error.reason(), host::JobReasonFor(error.kind()));
    } catch (const host::LayoutError& error) {
        job.Fail(FailureKind::Document, error.what(), host::job_reason::kDocumentFormatError);
    } catch (const std::exception& error) {
        job.Fail(FailureKind::Document, error.what(), host::job_reason::kDocumentFormatError);
    }
    return printed;
}

}  // namespace inkband::printer_app
