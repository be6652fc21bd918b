/*
 * Drives one host job over the pages of a raster. Run reads the headers; PrintPage checks each
 * page, opens the job on the first, feeds it the rows and ends the page; Run then finishes the job
 * and turns the outcome into the exit status. job_ stays empty until a first page and its choices
 * have been accepted, which tells Run whether there is a stream to finish. reported_ keeps Run
 * from repeating a job failure that PrintPage has logged.
 */
#include "filter/raster_job.h"

#include <optional>
#include <string>

#include "filter/cancel_signal.h"
#include "filter/filter_log.h"
#include "filter/input_error.h"
#include "filter/page_format.h"
#include "filter/raster_rows.h"
#include "inkband/host.h"
#include "inkband/print_modes.h"
#include "inkband/raster_job.h"
#include "layout/row_resampler.h"

namespace inkband::cupsfilter {
namespace {

std::string RowsText(const RasterRows& rows, const PageFormat& format) {
    return std::to_string(rows.rowsRead()) + " of " + std::to_string(format.height) + " rows";
}

class RasterPrinter {
public:
    RasterPrinter(const JobChoices& options, StreamOutput& output) : options_(options), output_(output) {}

    int Run(cups_raster_t* raster) {
        int pages = 0;
        bool failed = false;
        try {
            cups_page_header2_t header;
            // The failure and the cancel are tested before the header is read, so neither has to
            // wait for more input.
            while (!failed && !CancelRequested() && cupsRasterReadHeader2(raster, &header) != 0) {
                ++pages;
                failed = !PrintPage(raster, header, pages);
            }
        } catch (const InputError& error) {
            // A refused page or choice lands here before its StartPage. If page 3 is refused,
            // pages 1 and 2 are already in the job, which is still finished below.
            LogError(error.what());
            failed = true;
        }
        if (!job_) {
            if (failed) return 1;
            if (CancelRequested()) {
                LogInfo("cancelled before the first page");
                return 0;
            }
            LogError("the raster holds no page");
            return 1;
        }
        job_->Finish();
        // A failure already told skips this return and goes on to the flush; the last line of Run
        // still makes the status 1.
        if (const std::optional<host::JobFailure>& failure = job_->failure(); failure && !reported_) {
            LogError(failure->message);
            return 1;
        }
        try {
            output_.Flush();
        } catch (const std::exception& error) {
            LogError(error.what());
            return 1;
        }
        return failed || job_->failure() ? 1 : 0;
    }

private:
    // The job is set up from its first page's choices and the options, and
    // opened with that page, so that a job refused at once writes nothing.
    void OpenJob(const cups_page_header2_t& header) {
        const JobTicketChoice choice = TicketFor(options_, ChoicesFromHeader(header));
        mode_ = choice.mode;
        job_.emplace(choice.ticket, output_.Sink());
        job_->SetStopCheck([] { return CancelRequested(); });
    }

    // False when the job cannot go on: the raster ended inside the page
    // (which is then ended with white rows), or the job failed.
    bool PrintPage(cups_raster_t* raster, const cups_page_header2_t& header, int page) {
        // Checked before OpenJob, so a refused first page leaves job_ empty and Run returns
        // without finishing anything.
        const PageFormat format = CheckPageFormat(header, page);
        if (!job_) OpenJob(header);
        LogInfo("printing page " + std::to_string(page));
        const host::RasterPage rasterPage{format.width, format.height, format.dpiX, format.dpiY,
                                          format.channels == 1 ? host::RasterPixels::Grey : host::RasterPixels::Rgb};
        RasterRows rows(raster, format);
        // Compared with the count after EndPage to learn whether this page came out.
        const int printedBefore = job_->pagesPrinted();
        if (job_->StartPage(rasterPage)) {
            if (page == 1) LogSettings();
            for (int y = 0; y < format.height; ++y) {
                const std::span<const std::uint8_t> row = rows.Next();
                // stop() is asked after Next because Next is what meets the end of the raster. The
                // white row it then returns is not written: if the raster ends after 10 of 40
                // rows, 10 go to the job and EndPage follows.
                if (rows.stop() != RasterRows::Stop::None || !job_->WriteLine(row)) break;
            }
            if (rows.stop() == RasterRows::Stop::RasterEnded) {
                LogError("the raster ends inside page " + std::to_string(page) + " after " + RowsText(rows, format) +
                         "; the rest of the page is left white");
                reported_ = true;
            }
            job_->EndPage();
        }
        // Needed outside the block above as well: when StartPage refuses, no row has been read,
        // and the next header read would start in this page's pixels.
        rows.SkipRest();
        if (rows.stop() == RasterRows::Stop::Cancelled || job_->halted()) {
            LogInfo("cancelled: page " + std::to_string(page) + " ended after " + RowsText(rows, format));
        }
        // A page ended with white after a fault is a page the printer prints.
        const bool ended = job_->pagesPrinted() > printedBefore;
        // The page is logged only after its bytes were flushed; when the flush throws, the error
        // is logged instead and the job stops.
        if (ended) {
            try {
                output_.Flush();
            } catch (const std::exception& error) {
                LogError(error.what());
                reported_ = true;
                return false;
            }
            LogPage(page, 1);
        }
        return !job_->failure();
    }

    void LogSettings() {
        const std::optional<host::PrintSettings>& settings = job_->settings();
        if (!settings) return;
        LogDebug("mode " + mode_ + " (" + host::DescribeCodes(settings->codes) + "), " +
                 std::to_string(settings->resolution) + " dpi, " +
                 (settings->dither == host::DitherKind::Ordered ? "ordered dither" : "error diffusion"));
    }

    const JobChoices& options_;
    StreamOutput& output_;
    std::optional<host::RasterJob> job_;
    std::string mode_;
    bool reported_ = false;  // the failure was told already
};

}  // namespace

int PrintRaster(cups_raster_t* raster, const JobChoices& options, StreamOutput& output) {
    return RasterPrinter(options, output).Run(raster);
}

}  // namespace inkband::cupsfilter
