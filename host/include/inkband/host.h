/*
 * inkband host library: prints pages through the output module and hands
 * back the printer's command stream.
 *
 * A host (the command-line tool, a printer application, a print filter)
 * opens one PrintJob per job and streams its pages into it, row by row from
 * the top. The job separates each row into the planes of the print mode,
 * halftones them, builds the module's raster rows, drives the module through
 * its exports and hands every segment of the command stream to the host's
 * writer, in order, as soon as the module gives it out.
 *
 *   inkband::host::PrintSettings settings;
 *   settings.codes = inkband::host::PresetCodes("fine");
 *   inkband::host::PrintJob job(settings, widestPage, [&](const std::uint8_t* data, std::size_t length) {
 *       out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
 *   });
 *   for every page:
 *       job.BeginPage(width, height);
 *       for every row from the top: job.FeedRgbRow(row) or job.FeedGreyRow(row);
 *       job.EndPage();
 *   job.Finish();
 *
 * Pixels are the printer's: one pixel of a row is one pixel printed, at the
 * resolution of the settings; nothing is scaled.
 *
 * Errors: every function reports failure by throwing HostError, whose code()
 * is its kind (inkband/host_error.h) and whose what() names the cause:
 *   kExitBadMode      the mode selects no layout, or an unknown preset name
 *   kExitTooWide      a line or page wider than the mode or the job carries
 *   kExitBadImage     a page without pixels
 *   kExitModuleError  the module refused a call; the message names the call,
 *                     the row and page, and the result, e.g. "the module
 *                     refused OutputProduceTwo for row 0 of page 1:
 *                     OUTPUT_OUT_OF_ORDER (-256: the call is out of order)"
 *   kExitFailure      the job driven out of order (a row outside a page, a
 *                     row of the wrong length, too many or too few rows, a
 *                     call after Finish or after a failed call)
 * An exception thrown by the writer reaches the caller unchanged.
 * A call refused for driving the job out of order (kExitFailure) before it
 * reached the module leaves the job as it was. Any other error leaves the job
 * failed: the stream written so far is incomplete, and the job can only be
 * destroyed (every further call but the destructor throws kExitFailure).
 *
 * Threads: a job is used by one thread at a time; separate jobs share
 * nothing and may run on separate threads. With PrintSettings::threads other
 * than 1 a job has worker threads of its own that separate and halftone rows
 * a batch ahead of the module: a row's segments are then written during a
 * later FeedRgbRow or FeedGreyRow call of the same page, at the latest the
 * one that feeds the page's last row, and an error about a row (which names
 * that row) may come from such a later call. The module is still driven, the
 * writer called and the observer told on the caller's thread, in row order,
 * and the stream is byte for byte the one a single thread writes. An error
 * in a worker reaches the caller as it was thrown.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "inkband/host_error.h"
#include "inkband/print_settings.h"

namespace inkband::host {

// Receives the command stream segment by segment, in order: `length` bytes
// at `data`. The bytes belong to the module and are valid only during the
// call; the writer copies or sends them before it returns. Whatever it
// throws ends the job and reaches the caller of the job's function.
using ByteSink = std::function<void(const std::uint8_t* data, std::size_t length)>;

// Sees a job as it goes; every hook does nothing unless overridden. Pages
// are counted from 1 and rows from 0. The hooks are called from inside the
// job's functions, on the caller's thread.
class PrintObserver {
public:
    virtual ~PrintObserver() = default;
    // From BeginPage, before the module sets the page up.
    virtual void OnPageStart(int /*page*/, int /*width*/, int /*height*/) {}
    // The halftoned levels of one input plane's row (`width` values, 0 up to
    // the plane's level count less one), before the module may rewrite the
    // packed row in place. Valid during the call only.
    virtual void OnPlaneRow(int /*page*/, int /*row*/, int /*plane*/, const std::uint8_t* /*levels*/, int /*width*/) {}
    // After the row's segments were written.
    virtual void OnRowDone(int /*page*/, int /*row*/) {}
    // After the page's last segments were written; `bytes` is the page's
    // share of the stream.
    virtual void OnPageEnd(int /*page*/, std::size_t /*bytes*/) {}
};

// The widest page, in pixels, a job with these settings can print: a band
// of dithered ink at its worst must fit one raster block of the printer.
// Throws HostError (kExitBadMode) when the mode selects no layout.
int WidestPage(const PrintSettings& settings);

// A row halftoned ahead of its turn (the library's own, print/halftoned_row.h).
struct HalftonedRow;

class PrintJob {
public:
    // Opens the module's job and hands it the job's setup block, which
    // carries `lineWidth`, the width of the widest page to come (the module
    // takes it once per job). Writes nothing yet.
    // `sink` is kept (copied) until the job is destroyed. `observer` may be
    // null; when given it must outlive the job.
    // Throws HostError: kExitBadMode (no layout), kExitTooWide (lineWidth
    // above WidestPage(settings)), kExitFailure (lineWidth below 1),
    // kExitModuleError (the module refused OutputOpen or OutputInitTwo).
    PrintJob(const PrintSettings& settings, int lineWidth, ByteSink sink, PrintObserver* observer = nullptr);

    // Closes the module's job, whatever state it is in; segments it handed
    // out become invalid. A job destroyed before Finish leaves its stream
    // incomplete.
    ~PrintJob();

    // A moved-from job can only be destroyed.
    PrintJob(PrintJob&&) noexcept;
    PrintJob& operator=(PrintJob&&) noexcept;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Begins the next page, `width` x `height` pixels, and has the module set
    // it up. Writes nothing yet: the page's header comes with its first
    // segments. Every page of a job may have its own size.
    // Throws HostError: kExitBadImage (width below 1 or height below 0),
    // kExitTooWide (width above the job's lineWidth), kExitFailure (a page
    // is already open, or the job finished or failed), kExitModuleError
    // (OutputInitPart refused).
    void BeginPage(int width, int height);

    // Feeds the page's next row, from the top: `rgb` holds width * 3 bytes,
    // red, green and blue of each pixel, 0 the darkest. The bytes are read
    // during the call only. The row's segments, if the module gives any, are
    // written before the call returns (with one thread; see Threads above).
    // Throws HostError: kExitFailure (no page open, a span of another
    // length, or all `height` rows already fed), kExitModuleError
    // (OutputProduceTwo or OutputComplete refused), and what the writer
    // throws.
    void FeedRgbRow(std::span<const std::uint8_t> rgb);

    // As FeedRgbRow, for a row of `width` grey bytes (0 black, 255 white),
    // printed as the RGB row whose three components are the grey value.
    void FeedGreyRow(std::span<const std::uint8_t> grey);

    // Feeds the page's next row separated and halftoned already: the
    // library's own document pages, halftoned on the threads that read them
    // ahead, with this job's print mode and dither. Written as a fed row's,
    // at once. A page takes either such rows or pixel rows, not both.
    // Throws as FeedRgbRow does (kExitFailure also after pixel rows).
    void FeedHalftonedRow(const HalftonedRow& row);

    // Ends the page after its last row and writes its last segments.
    // Returns the page's bytes of the stream (every segment since BeginPage).
    // Throws HostError: kExitFailure (no page open, or fewer than `height`
    // rows fed), kExitModuleError (OutputFlush or OutputComplete refused),
    // and what the writer throws.
    std::size_t EndPage();

    // Ends the page after the rows fed so far, fewer than `height` or all of
    // them, and writes its last segments: a page cut short (a cancelled job)
    // ends as cleanly as a whole one, and the printer leaves the rest of the
    // sheet blank. Returns the page's bytes of the stream.
    // Throws as EndPage does, but for the rows fed.
    std::size_t CutPage();

    // Ends the job after its last page and closes the module's job; the
    // stream is then complete. The job closes whether or not Finish throws.
    // Throws HostError (kExitFailure) when a page is still open, the job
    // failed before, or it is already finished.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace inkband::host
