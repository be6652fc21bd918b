// A job's pages, line by line from the top, into one command stream: the
// part of the job pipeline every page goes through, whether it arrives
// rendered (a PWG, Apple or CUPS raster) or is laid out by the document side
// (inkband/document_job.h). It owns what a ticket (inkband/job_ticket.h)
// decides once pages exist:
//
// - Rasters: the printer resolution (300 or 600, the nearest not below the
//   raster's finer axis), and how the raster meets the paper: a raster of
//   the ticket's paper size (within 1 mm) and upright is stretched over the
//   whole sheet, each axis on its own; any other (another size, a turn
//   asked) is placed by the ticket's print-scaling and orientation onto the
//   paper's printable area. page-ranges drop the pages outside them.
// - Every page: copies, collated or not. A page's share of the stream
//   depends on nothing before it, so each copy after the first is the
//   first one's bytes sent again, from a spool that holds at most
//   kMaxCopySpoolBytes (in memory while small, then in a temporary file).
// - The line width the module takes once a module job: the one given ahead
//   (the widest page of a document job), or the first page's; a wider page,
//   or one at another resolution or with another print mode, goes on in a
//   new module job within the same stream.
// - The print mode: given ahead (documents), or from the ticket and the
//   first raster page (print-color-mode auto: a grey first page prints with
//   black ink only; a colour page after it switches the rest of the job to
//   the colour layout).
// - Failures: recorded once (inkband/job_failure.h); every later line is
//   skipped. When the stream can still be written (bad input: a raster
//   that ends early, a reader that fails) the open page is completed with
//   white rows and ended, so that the stream holds no unterminated page;
//   when the module refused a call or the output failed, nothing more is
//   written. A stopped job (a cancel, a shutdown) has its page ended where
//   its rows stop.
//
// One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "inkband/host.h"
#include "inkband/job_failure.h"
#include "inkband/job_ticket.h"
#include "inkband/raster_page_check.h"

namespace inkband::host {

class RowResampler;
struct HalftonedRow;

// What a raster page's bytes are and the page as its header describes it.
using RasterColour = RasterPixels;
using RasterPage = RasterPageFormat;

// The printer resolution a raster page of this resolution prints at: 300 or
// 600, the nearest one not below the finer of the two axes (600 above it).
int RasterPrinterDpi(int xDpi, int yDpi);

// The most a job keeps of its pages' streams for their copies.
inline constexpr std::uint64_t kMaxCopySpoolBytes = std::uint64_t{2} << 30;

// A page whose stream is complete: its last segments were written.
struct EndedPage {
    int number = 0;  // from 1, of the pages printed (copies not counted)
    int width = 0;   // the printer's pixels
    int height = 0;
    int dpi = 0;
    ModeCodes codes;  // the mode it printed in
};

struct RasterJobSetup {
    // Decided ahead (documents); unset: from the ticket and the first page.
    std::optional<PrintSettings> settings;
    // The widest page to come, in printer pixels, when known ahead; 0: the
    // first page's width.
    int lineWidth = 0;
    // Whether the ticket's page-ranges select among the pages this job is
    // given; the document side selects its pages itself.
    bool selectPages = true;
    // Told of every page the module prints (not the copies sent again); must
    // outlive the job.
    PrintObserver* observer = nullptr;
    // Where the copies sent again go; unset: the job's sink. A front end
    // that looks at each page's stream as it is written gives its device
    // alone here.
    ByteSink copySink;
};

class RasterJob {
public:
    // Writes nothing until the first page.
    RasterJob(const JobTicket& ticket, ByteSink sink, const RasterJobSetup& setup = {});
    ~RasterJob();
    RasterJob(const RasterJob&) = delete;
    RasterJob& operator=(const RasterJob&) = delete;

    // Each returns false once the job has failed (now or before) or stopped.
    // A raster page, as its header describes it; placed as said above.
    bool StartPage(const RasterPage& page);
    // A page already laid out at the job's resolution: the whole sheet,
    // `width` x `height` printer pixels, grey or RGB rows.
    bool StartPrinterPage(int width, int height, bool grey);
    // One line of the page: width * channels bytes of the page as started.
    bool WriteLine(std::span<const std::uint8_t> line);
    // One line of a page started with StartPrinterPage, separated and
    // halftoned ahead with the job's settings (a document's page read
    // ahead, inkband/document_job.h): it goes to the module as it is. A
    // page takes such lines or pixel lines, not both.
    bool WriteHalftonedLine(const HalftonedRow& row);
    // Completes the page with white rows when fewer than its height came.
    bool EndPage();
    // Ends an open page as EndPage does, sends the copies still owed, then
    // ends the stream.
    bool Finish();
    // Ends the open page after the lines it took, without a failure: a job
    // stopped mid-page. The rest of the sheet stays blank.
    void EndPageEarly();

    // Asked between rows (taken, resampled or white) and between the
    // chunks of a copy once set: once it says true the open page is ended
    // where its rows stop, as EndPageEarly ends it, and no more rows,
    // pages or copies are sent; the calls that would take them return
    // false. Not a failure.
    void SetStopCheck(std::function<bool()> stopped);
    bool halted() const;

    // Called after every page the stream ends (not its copies), on the
    // caller's thread, also for a page ended with white after a failure or
    // a stop. Must not throw.
    void SetPageEndedHook(std::function<void(const EndedPage&)> hook);

    // Records a failure found outside (a reader's error); the first one
    // stays. `reason`: its job-state reason keyword, when not the kind's.
    void Fail(FailureKind kind, const std::string& message, ExitCode exitCode = kExitFailure,
              const char* reason = nullptr);

    const std::optional<JobFailure>& failure() const;
    // Finish() ended the stream where a reader can take it: every page it
    // began is ended (bad input and a stop leave such a stream; a module
    // refusal or an output fault does not).
    bool streamEnded() const;
    bool pageOpen() const;
    // Lines the open page declared and has not received (0 with no page open).
    int linesMissing() const;
    // Lines taken for the open (or last) page.
    int linesReceived() const;
    // Pages printed, copies not counted; sheets: with every copy sent.
    int pagesPrinted() const;
    int sheetsPrinted() const;
    // The settings the job prints with, once its first page started.
    const std::optional<PrintSettings>& settings() const;

private:
    // Whether a next page may begin: not failed, finished or stopped; an
    // open page is ended first.
    bool ReadyForPage();
    // Whether the open page takes its next line: Refused when the job failed
    // or stopped, Dropped past its height, Taken otherwise (a page outside
    // the ranges takes its lines to count them, and prints none).
    enum class LineTurn { Refused, Dropped, Taken };
    LineTurn NextLine();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace inkband::host
