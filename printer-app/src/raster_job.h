// A job's raster pages, line by line from the top, printed through the host
// library's PrintJob: the printer app's raster callbacks and its PDF filter
// both feed one. Pages at 300 or 600 dpi go through as they are, so that the
// stream is the one `inkband print` makes of the same pixels; pages at any
// other resolution, square or not, are resampled to the nearest of the two.
//
// A failure is recorded once and every later line is skipped. When the host
// job can still write (bad input: a raster that ends early, a reader that
// fails), the open page is completed with white rows and ended, so that the
// stream holds no unterminated page; when the module refused a call or the
// device failed, nothing more is written. A cancelled job's page is ended
// where its rows stop.
//
// One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "inkband/host.h"
#include "inkband/raster_page_check.h"

namespace inkband::host {
class RowResampler;
}

namespace inkband::printer_app {

// What a raster page's bytes are (grey, RGB, black ink amounts) and the page
// as its raster header describes it: the raster page check's own types.
using RasterColour = host::RasterPixels;
using RasterPage = host::RasterPageFormat;

enum class FailureKind {
    Document,  // the document's data: corrupt, truncated, of a kind not printed
    Mode,      // the mode selects no layout, or the page is too wide for it
    Output,    // the module refused a call, or the device could not be written
    Memory,    // a page needs more of the server's memory budget than it has, or than came free in time
};

struct JobFailure {
    FailureKind kind = FailureKind::Document;
    std::string message;
};

// Thrown by a ByteSink that could not write to the device.
class DeviceWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A page whose stream is complete: its last segments were written.
struct EndedPage {
    int number = 0;  // from 1
    int width = 0;   // the printer's pixels
    int height = 0;
    int dpi = 0;
};

// The printer resolution a page of this raster resolution prints at: 300 or
// 600, the nearest one not below the finer of the two axes (600 above it).
int PrinterDpi(int xDpi, int yDpi);

class RasterJob {
public:
    // `settings.resolution` is ignored: each page sets it. Writes nothing
    // until the first page.
    RasterJob(const host::PrintSettings& settings, host::ByteSink sink);
    ~RasterJob();
    RasterJob(const RasterJob&) = delete;
    RasterJob& operator=(const RasterJob&) = delete;

    // Each returns false once the job has failed (now or before).
    bool StartPage(const RasterPage& page);
    // One raster line of the page: width * channels bytes.
    bool WriteLine(std::span<const std::uint8_t> line);
    // Completes the page with white rows when fewer than its height came.
    bool EndPage();
    // Ends an open page as EndPage does, then ends the stream.
    bool Finish();
    // Ends the open page after the lines it took, without a failure: a job
    // cancelled mid-page. The rest of the sheet stays blank.
    void EndPageEarly();

    // Asked between rows (taken, resampled or white) once set: once it says
    // true (a cancel, a shutdown) the open page is ended where its rows stop,
    // as EndPageEarly ends it, and no more rows or pages are taken; the calls
    // that would take them return false. Not a failure.
    void SetStopCheck(std::function<bool()> stopped) { stopCheck_ = std::move(stopped); }
    bool halted() const { return halted_; }

    // Called after every page the stream ends, on the caller's thread, also
    // for a page ended with white after a failure or a cancel. Must not throw.
    void SetPageEndedHook(std::function<void(const EndedPage&)> hook) { pageEnded_ = std::move(hook); }

    // Records a failure found outside (a reader's error); the first one stays.
    void Fail(FailureKind kind, const std::string& message);

    const std::optional<JobFailure>& failure() const { return failure_; }
    // Finish() ended the stream where a reader can take it: every page it
    // began is ended and the stream's end written (bad input and a cancel
    // leave such a stream; a module refusal or a device fault does not).
    bool streamEnded() const { return finished_ && !streamCut_; }
    bool pageOpen() const { return pageOpen_; }
    // Lines the open page declared and has not received (0 with no page open).
    int linesMissing() const { return pageOpen_ ? page_.height - linesReceived_ : 0; }
    // Lines taken for the open (or last) page.
    int linesReceived() const { return linesReceived_; }
    int pagesPrinted() const { return pagesPrinted_; }

private:
    void OpenModuleJob(int lineWidth, int dpi);
    void Feed(std::span<const std::uint8_t> row);
    void FeedPrinterRow(std::span<const std::uint8_t> row);
    void DrainResampler();
    void CompletePage();
    bool Halted();
    template <typename Work>
    bool Guarded(Work&& work);

    host::PrintSettings settings_;
    host::ByteSink sink_;
    std::unique_ptr<host::PrintJob> job_;
    int jobLineWidth_ = 0;
    int jobDpi_ = 0;
    bool finished_ = false;
    bool streamCut_ = false;  // a failure stopped the stream mid-way

    RasterPage page_;
    bool pageOpen_ = false;
    int channels_ = 3;
    int printerWidth_ = 0;
    int printerHeight_ = 0;
    int linesReceived_ = 0;
    int rowsFed_ = 0;
    int pagesPrinted_ = 0;
    std::unique_ptr<host::RowResampler> resampler_;
    std::vector<std::uint8_t> converted_;
    std::vector<std::uint8_t> printerRow_;

    std::optional<JobFailure> failure_;
    std::function<void(const EndedPage&)> pageEnded_;
    std::function<bool()> stopCheck_;
    bool halted_ = false;
};

}  // namespace inkband::printer_app
