/*
 * Prints a PDF job by running PrintDocumentPages between StartRasterJob and EndRasterJob. The
 * job's options are converted to a PaperSpec first, and the number of pages printed is reported
 * back to PAPPL.
 */
#include "pdf_filter.h"

#include <climits>

#include "document_pages.h"
#include "raster_callbacks.h"
#include "raster_job.h"

namespace inkband::printer_app {
namespace {

// PAPPL's lengths are hundredths of a millimetre.
host::Micrometres FromHundredths(int length) { return static_cast<host::Micrometres>(length) * 10; }

PaperSpec PaperOf(const pappl_pr_options_t& options) {
    PaperSpec spec;
    spec.paper = {FromHundredths(options.media.size_width), FromHundredths(options.media.size_length)};
    spec.margins = {FromHundredths(options.media.top_margin), FromHundredths(options.media.right_margin),
                    FromHundredths(options.media.bottom_margin), FromHundredths(options.media.left_margin)};
    spec.dpi = PrinterDpi(options.printer_resolution[0], options.printer_resolution[1]);
    spec.copies = options.copies;
    spec.firstPage = static_cast<int>(options.first_page);
    // Capped before the cast, as a larger unsigned value would turn negative.
    spec.lastPage = options.last_page > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(options.last_page);
    return spec;
}

}  // namespace

bool PdfFilter(pappl_job_t* job, pappl_device_t* device, void* /*data*/) {
    // Owned by this function: once created, the options are deleted on the one path out, whether
    // or not the raster job started.
    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, true);
    if (options == nullptr) return false;
    bool printed = false;
    if (StartRasterJob(job, options, device)) {
        // RasterJobOf is used only after a successful start. Cancellation is passed in as a
        // callback, so it can be asked about while pages are printing.
        const int pages = PrintDocumentPages(papplJobGetFilename(job), PaperOf(*options), *RasterJobOf(job),
                                             [job] { return papplJobIsCanceled(job); });
        papplJobSetImpressions(job, pages);
        papplJobSetImpressionsCompleted(job, pages);
        // The filter's result is that of ending the job, not the page count.
        printed = EndRasterJob(job, options, device);
    }
    papplJobDeletePrintOptions(options);
    return printed;
}

}  // namespace inkband::printer_app
