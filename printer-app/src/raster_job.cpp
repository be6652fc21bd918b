/*
 * Turns raster lines into rows for the module's PrintJob, directly or through a resampler when the
 * page's resolution is not the printer's. StartPage sets the page's geometry and buffers,
 * WriteLine passes each line to Feed, and CompletePage closes the page for EndPage, Fail and
 * EndPageEarly alike. Calls that reach the module run inside Guarded, which turns exceptions into
 * the recorded failure and drops the host job. A stop request is latched in halted_, which the row
 * loops consult between rows.
 */
#include "raster_job.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "inkband/host_error.h"
#include "layout/layout_error.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"

namespace inkband::printer_app {
namespace {

// A length of `pixels` at `fromDpi` in pixels at `toDpi`, to the nearest.
int Rescaled(int pixels, int fromDpi, int toDpi) {
    if (fromDpi == toDpi) return pixels;
    // The cast comes before the product, so a large page cannot overflow int: 1700 pixels at 200
    // dpi give 2550 at 300.
    const double scaled = std::round(static_cast<double>(pixels) * toDpi / fromDpi);
    // One pixel at 2400 dpi rounds to 0 at 600, so the result is held at 1 or more.
    return std::max(1, static_cast<int>(scaled));
}

// The whole raster page stretched over the whole printer page, each axis on
// its own.
host::Placement Stretched(int width, int height, int printerWidth, int printerHeight) {
    host::Placement placement;
    placement.page = {printerWidth, printerHeight};
    placement.content = {width, height};
    placement.destination = {0, 0, printerWidth, printerHeight};
    placement.source = {0, 0, width, height};
    // The scales come from the pixel counts, so they include Rescaled's rounding: 1700 x 1100
    // pixels at 200 x 100 dpi become 2550 x 3300, with scales 1.5 and 3.
    placement.scaleX = static_cast<double>(printerWidth) / width;
    placement.scaleY = static_cast<double>(printerHeight) / height;
    return placement;
}

JobFailure FailureOf(const host::HostError& error) {
    switch (error.code()) {
        case host::kExitBadMode:
        case host::kExitTooWide: return {FailureKind::Mode, error.what(), host::job_reason::kDocumentUnprintableError};
        case host::kExitBadImage: return {FailureKind::Document, error.what(), host::job_reason::kDocumentFormatError};
        default: return {FailureKind::Output, error.what(), host::job_reason::kAbortedBySystem};
    }
}

}  // namespace

int PrinterDpi(int xDpi, int yDpi) { return std::max(xDpi, yDpi) <= 300 ? 300 : 600; }

RasterJob::RasterJob(const host::PrintSettings& settings, host::ByteSink sink)
    : settings_(settings), sink_(std::move(sink)) {}

RasterJob::~RasterJob() = default;

// Runs `work` and returns whether it ended without an exception. The std::exception handler stands
// last because the first handler that matches wins, and DeviceWriteError is a std::exception too.
template <typename Work>
bool RasterJob::Guarded(Work&& work) {
    std::optional<JobFailure> caught;
    try {
        work();
        return true;
    } catch (const DeviceWriteError& error) {
        caught = JobFailure{FailureKind::Output, std::string("the device could not be written: ") + error.what(),
                            host::job_reason::kAbortedBySystem};
    } catch (const host::HostError& error) {
        caught = FailureOf(error);
    } catch (const host::LayoutError& error) {
        caught = JobFailure{FailureKind::Document, error.what(), host::job_reason::kDocumentFormatError};
    } catch (const std::exception& error) {
        caught = JobFailure{FailureKind::Output, error.what(), host::job_reason::kAbortedBySystem};
    }
    // The host job can only be destroyed after a failed call: its stream
    // stops where it is.
    if (job_) streamCut_ = true;
    job_.reset();
    pageOpen_ = false;
    resampler_.reset();
    // A failure already recorded stays: when Fail completes a page after bad input and the device
    // then breaks, the bad input is still what is reported.
    if (!failure_) failure_ = std::move(caught);
    return false;
}

void RasterJob::OpenModuleJob(int lineWidth, int dpi) {
    if (job_) {
        // A wider page or another resolution: the module takes both once a
        // job, so the stream goes on with a new one.
        job_->Finish();
        // Dropped before the new job is built: if that constructor throws, Guarded finds no job_
        // and does not mark the finished stream as cut.
        job_.reset();
    }
    host::PrintSettings settings = settings_;
    settings.resolution = dpi;
    job_ = std::make_unique<host::PrintJob>(settings, lineWidth, sink_);
    jobLineWidth_ = lineWidth;
    jobDpi_ = dpi;
}

bool RasterJob::Halted() {
    if (!halted_ && stopCheck_ && stopCheck_()) halted_ = true;
    return halted_;
}

bool RasterJob::StartPage(const RasterPage& page) {
    if (failure_ || finished_) return false;
    if (Halted()) {
        EndPageEarly();
        return false;
    }
    // Must come before the fields below are overwritten, because CompletePage still needs the old
    // page's size, channels and row count.
    if (pageOpen_ && !EndPage()) return false;
    const int number = pagesPrinted_ + 1;
    // A zero here would become a divisor in Rescaled or Stretched. No page is open at this point,
    // so Fail only records the failure.
    if (page.width < 1 || page.height < 1 || page.xDpi < 1 || page.yDpi < 1) {
        Fail(FailureKind::Document, "page " + std::to_string(number) + " has a raster of " +
                                        std::to_string(page.width) + " x " + std::to_string(page.height) +
                                        " pixels at " + std::to_string(page.xDpi) + " x " +
                                        std::to_string(page.yDpi) + " dpi", host::job_reason::kDocumentFormatError);
        return false;
    }
    page_ = page;
    channels_ = host::ChannelsOf(page.colour);
    const int dpi = PrinterDpi(page.xDpi, page.yDpi);
    printerWidth_ = Rescaled(page.width, page.xDpi, dpi);
    printerHeight_ = Rescaled(page.height, page.yDpi, dpi);
    linesReceived_ = 0;
    rowsFed_ = 0;
    return Guarded([&] {
        // A narrower page at the same dpi keeps the job: after a page 2550 pixels wide, one of
        // 2400 goes on in it and one of 4961 opens another.
        if (!job_ || printerWidth_ > jobLineWidth_ || dpi != jobDpi_) OpenModuleJob(printerWidth_, dpi);
        resampler_.reset();
        if (page.xDpi != dpi || page.yDpi != dpi) {
            resampler_ = std::make_unique<host::RowResampler>(
                Stretched(page.width, page.height, printerWidth_, printerHeight_), channels_);
        }
        printerRow_.assign(static_cast<std::size_t>(printerWidth_) * static_cast<std::size_t>(channels_), 255);
        job_->BeginPage(printerWidth_, printerHeight_);
        pageOpen_ = true;
    });
}

bool RasterJob::WriteLine(std::span<const std::uint8_t> line) {
    if (failure_) return false;
    if (Halted()) {
        EndPageEarly();
        return false;
    }
    if (!pageOpen_ || linesReceived_ >= page_.height) return true;  // lines past the page are not printed
    const std::size_t expected = static_cast<std::size_t>(page_.width) * static_cast<std::size_t>(channels_);
    if (line.size() < expected) {
        Fail(FailureKind::Document, "line " + std::to_string(linesReceived_) + " of page " +
                                        std::to_string(pagesPrinted_ + 1) + " has " + std::to_string(line.size()) +
                                        " bytes, not " + std::to_string(expected), host::job_reason::kDocumentFormatError);
        return false;
    }
    ++linesReceived_;
    return Guarded([&] { Feed(line.first(expected)); });
}

void RasterJob::Feed(std::span<const std::uint8_t> row) {
    if (page_.colour == RasterColour::Black) {
        // Ink amounts run opposite to grey: full ink, 255, becomes 0, black. The member buffer
        // holds the bytes that `row` then points to, until the next call.
        converted_.resize(row.size());
        std::transform(row.begin(), row.end(), converted_.begin(),
                       [](std::uint8_t ink) { return static_cast<std::uint8_t>(255 - ink); });
        row = converted_;
    }
    if (!resampler_) return FeedPrinterRow(row);
    DrainResampler();
    // A line that comes when all printer rows are made is dropped. The resampler is given a line
    // only when it asks, so rows due from earlier lines are drained first.
    if (!resampler_->Done() && resampler_->NeedsSourceRow()) resampler_->PushSourceRow(row);
    DrainResampler();
}

void RasterJob::DrainResampler() {
    // One source line may yield several rows or none, so this runs until the resampler wants
    // input: 100 dpi to 300 makes about three rows a line.
    while (!resampler_->Done() && !resampler_->NeedsSourceRow() && !Halted()) {
        resampler_->ProducePageRow(printerRow_);
        FeedPrinterRow(printerRow_);
    }
}

void RasterJob::FeedPrinterRow(std::span<const std::uint8_t> row) {
    if (rowsFed_ >= printerHeight_) return;
    if (channels_ == 3) {
        job_->FeedRgbRow(row);
    } else {
        job_->FeedGreyRow(row);
    }
    ++rowsFed_;
}

void RasterJob::CompletePage() {
    if (resampler_) {
        // Pushed straight to the resampler, past Feed's inversion, so 255 means white for black
        // ink pages too.
        const std::vector<std::uint8_t> white(
            static_cast<std::size_t>(page_.width) * static_cast<std::size_t>(channels_), 255);
        while (!resampler_->Done() && !Halted()) {
            if (resampler_->NeedsSourceRow()) resampler_->PushSourceRow(white);
            DrainResampler();
        }
    } else {
        std::fill(printerRow_.begin(), printerRow_.end(), std::uint8_t{255});
        while (rowsFed_ < printerHeight_ && !Halted()) FeedPrinterRow(printerRow_);
    }
    // Reads the flag rather than calling Halted() again, so a stop that arises only after the last
    // row still ends the page whole.
    if (halted_) {
        job_->CutPage();
    } else {
        job_->EndPage();
    }
    pageOpen_ = false;
    resampler_.reset();
    ++pagesPrinted_;
    if (pageEnded_) pageEnded_(EndedPage{pagesPrinted_, printerWidth_, printerHeight_, jobDpi_});
}

bool RasterJob::EndPage() {
    if (failure_) return false;
    if (Halted()) {
        EndPageEarly();
        return false;
    }
    if (!pageOpen_) return true;
    if (linesReceived_ < page_.height) {
        Fail(FailureKind::Document, "the raster of page " + std::to_string(pagesPrinted_ + 1) + " ended after " +
                                        std::to_string(linesReceived_) + " of its " + std::to_string(page_.height) +
                                        " lines", host::job_reason::kDocumentFormatError);
        return false;
    }
    return Guarded([&] { CompletePage(); });
}

void RasterJob::Fail(FailureKind kind, const std::string& message, const char* reason) {
    if (failure_) return;
    failure_ = JobFailure{kind, message, reason};
    // The rest of the page is left white, so that the stream ends it.
    if (pageOpen_ && job_) Guarded([&] { CompletePage(); });
}

void RasterJob::EndPageEarly() {
    // Set first, so that CompletePage's loops add no rows and it calls CutPage.
    halted_ = true;
    if (pageOpen_ && job_ && !failure_) Guarded([&] { CompletePage(); });
}

bool RasterJob::Finish() {
    if (finished_) return !failure_;
    if (pageOpen_ && !failure_) {
        if (Halted()) {
            EndPageEarly();
        } else {
            EndPage();
        }
    }
    finished_ = true;
    if (job_) {
        // The job is reset only after its Finish returns; if that throws, Guarded still sees job_
        // and marks the stream as cut.
        Guarded([&] {
            job_->Finish();
            job_.reset();
        });
    }
    return !failure_;
}

}  // namespace inkband::printer_app
