/*
 * Turns raster pages, given line by line, into a module's print stream, bringing each page to the
 * printer's resolution and onto the ticket's paper on the way. A page runs from StartPage or
 * StartPrinterPage through its lines to EndPage, and Finish closes the job. Lines pass through an
 * optional inversion and an optional resampler to a PrintJob, whose output goes to the sink and,
 * when copies are wanted, to a spool they are replayed from. The first failure is kept and refuses
 * further pages and lines, while a stop request cuts the open page short.
 */
#include "inkband/raster_job.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "job/copy_spool.h"
#include "job/ticket_placement.h"
#include "layout/layout_error.h"
#include "layout/page_geometry.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"

namespace inkband::host {
namespace {

// A raster within this of the paper on both sides is a page of that paper:
// coarse resolutions round the paper's size to whole pixels.
constexpr Micrometres kSamePaperTolerance = 1000;

// A length of `pixels` at `fromDpi` in pixels at `toDpi`, to the nearest.
int Rescaled(int pixels, int fromDpi, int toDpi) {
    // 850 pixels at 100 dpi become 2550 at 300. A single pixel at 2400 dpi would round to 0 at 600
    // and is kept at 1, as a page needs at least one pixel each way.
    if (fromDpi == toDpi) return pixels;
    const double scaled = std::round(static_cast<double>(pixels) * toDpi / fromDpi);
    return std::max(1, static_cast<int>(scaled));
}

// The whole raster page stretched over the whole printer page, each axis on
// its own.
Placement Stretched(int width, int height, int printerWidth, int printerHeight) {
    // For 1728 x 1100 pixels at 204 x 98 dpi, the 300 dpi page is 2541 x 3367, so the scales are
    // about 1.47 across and 3.06 down.
    Placement placement;
    placement.page = {printerWidth, printerHeight};
    placement.content = {width, height};
    placement.destination = {0, 0, printerWidth, printerHeight};
    placement.source = {0, 0, width, height};
    placement.scaleX = static_cast<double>(printerWidth) / width;
    placement.scaleY = static_cast<double>(printerHeight) / height;
    return placement;
}

// In micrometres, 25400 to the inch: 2480 pixels at 300 dpi are about 209,973, which is within the
// tolerance of a 210,000 wide sheet.
double OnPaper(int pixels, int dpi) { return static_cast<double>(pixels) * 25400.0 / dpi; }

bool IsPageOf(const RasterPage& page, const PaperSize& paper) {
    return std::abs(OnPaper(page.width, page.xDpi) - static_cast<double>(paper.width)) <= kSamePaperTolerance &&
           std::abs(OnPaper(page.height, page.yDpi) - static_cast<double>(paper.height)) <= kSamePaperTolerance;
}

bool IsUpright(Orientation orientation) {
    return orientation == Orientation::None || orientation == Orientation::Portrait;
}

// Codes not named here count as output failures.
FailureKind KindOf(const HostError& error) {
    switch (error.code()) {
    case kExitBadMode:
    case kExitTooWide: return FailureKind::Mode;
    case kExitBadImage: return FailureKind::Document;
    case kExitTooLarge: return FailureKind::Memory;
    default: return FailureKind::Output;
    }
}

// The settings a running module job cannot change from page to page; BeginPrinterPage opens a new
// job when one of them differs. The line width is tested there on its own.
bool SameModuleSetup(const PrintSettings& a, const PrintSettings& b) {
    return a.codes == b.codes && a.resolution == b.resolution && a.variant == b.variant && a.dither == b.dither;
}

}  // namespace

// The finer axis decides: 204 x 98 gives 300, 300 x 600 gives 600, and 1200 x 1200 comes down to
// 600.
int RasterPrinterDpi(int xDpi, int yDpi) { return std::max(xDpi, yDpi) <= 300 ? 300 : 600; }

// The job's state and the steps of a page. RasterJob's methods check whether a step is allowed and
// then run it through Guarded, which turns exceptions into the job's failure.
struct RasterJob::Impl {
    Impl(const JobTicket& jobTicket, ByteSink jobSink, const RasterJobSetup& jobSetup)
        : ticket(jobTicket), sink(std::move(jobSink)), setup(jobSetup), settings(jobSetup.settings) {
        // A null spool stands for a job without further copies, and the later steps test the
        // pointer instead of the count.
        if (ticket.copies > 1) spool = std::make_unique<CopySpool>(kMaxCopySpoolBytes);
    }

    JobTicket ticket;
    ByteSink sink;
    RasterJobSetup setup;
    // Empty until the first printed page settles it, unless the setup brings settings along.
    std::optional<PrintSettings> settings;
    bool settingsFromGreyPage = false;  // print-color-mode auto decided by a grey first page

    // Null before the first printed page, after a guarded step has thrown, and once finished.
    std::unique_ptr<PrintJob> job;
    int jobLineWidth = 0;
    PrintSettings jobSettings;
    std::unique_ptr<CopySpool> spool;
    // True from just before a page begins on the module until its end has been written.
    bool capturing = false;

    RasterPage page;
    bool pageOpen = false;
    bool pageSkipped = false;  // outside the page ranges: read, not printed
    int channels = 3;
    int printerWidth = 0;
    int printerHeight = 0;
    int printerDpi = 0;
    // Lines taken from the caller, in the raster's own height; rowsFed counts printer rows, and
    // the two differ when the page is resampled.
    int linesReceived = 0;
    int rowsFed = 0;
    // Counts skipped pages too, so that page ranges and messages use the document's numbering,
    // from 1.
    int pagesGiven = 0;
    int pagesPrinted = 0;
    // Printed pages and their replayed copies together.
    int sheets = 0;
    std::unique_ptr<RowResampler> resampler;
    std::vector<std::uint8_t> converted;
    std::vector<std::uint8_t> printerRow;

    std::optional<JobFailure> failure;
    std::function<void(const EndedPage&)> pageEnded;
    std::function<bool()> stopCheck;
    bool halted = false;
    bool finished = false;
    // A module job was dropped in mid-stream, so streamEnded stays false even after Finish.
    bool streamCut = false;

    bool Halted() {
        // Once true it stays true, and the check is not called again.
        if (!halted && stopCheck && stopCheck()) halted = true;
        return halted;
    }

    // Runs one step and reports whether it went through. After an exception the module job is gone
    // and no page is open, so the caller must not touch either again.
    template <typename Work>
    bool Guarded(Work&& work) {
        std::optional<JobFailure> caught;
        try {
            work();
            return true;
        } catch (const OutputWriteError& error) {
            caught = JobFailure{FailureKind::Output, error.what(), kExitIo};
        } catch (const HostError& error) {
            caught = JobFailure{KindOf(error), error.what(), error.code()};
        } catch (const LayoutError& error) {
            caught = JobFailure{FailureKind::Document, error.what(), kExitUsage};
        } catch (const std::exception& error) {
            caught = JobFailure{FailureKind::Output, error.what(), kExitFailure};
        }
        // The host job can only be destroyed after a failed call: its stream
        // stops where it is.
        if (job) streamCut = true;
        job.reset();
        pageOpen = false;
        resampler.reset();
        // An earlier failure stays: if Fail is whitening the rest of a page and that throws as
        // well, the job still reports the first cause.
        if (!failure) failure = std::move(caught);
        return false;
    }

    PrintSettings RasterSettings(bool grey) const {
        // Settings given in the setup take precedence, and the ticket and the page's colour are
        // then not consulted.
        if (setup.settings) return *setup.settings;
        return SettingsForTicket(ticket, grey);
    }

    // The job's settings for a raster page: decided by the first page, and
    // changed to colour once a colour page follows grey ones.
    void SettleSettings(bool grey) {
        // The change goes one way. For grey, grey, colour, grey pages under an automatic colour
        // mode, the first two use the grey settings, the third switches, and the fourth keeps the
        // colour ones.
        if (!settings) {
            settings = RasterSettings(grey);
            settingsFromGreyPage = grey && !setup.settings && !ticket.mode && ticket.colorMode == ColorMode::Auto;
        } else if (settingsFromGreyPage && !grey) {
            settings = RasterSettings(false);
            settingsFromGreyPage = false;
        }
    }

    void WriteSegment(const std::uint8_t* data, std::size_t length) {
        sink(data, length);
        // The sink comes first, so the spool holds only what the sink has accepted without
        // throwing.
        if (capturing) spool->Append(data, length);
    }

    // Opens the page on the module, in a new module job when this page does
    // not fit the current one.
    void BeginPrinterPage(PrintSettings pageSettings) {
        // A narrower page fits the running job; a wider one needs a new job, as the line width is
        // fixed when a job is made.
        if (!job || printerWidth > jobLineWidth || !SameModuleSetup(pageSettings, jobSettings)) {
            if (job) {
                job->Finish();
                job.reset();
            }
            // The setup's width is the least a job gets, which spares a new job when a later page
            // is wider but still within it.
            const int lineWidth = std::max(setup.lineWidth, printerWidth);
            job = std::make_unique<PrintJob>(pageSettings, lineWidth,
                                             [this](const std::uint8_t* data, std::size_t length) {
                                                 WriteSegment(data, length);
                                             },
                                             setup.observer);
            jobLineWidth = lineWidth;
            jobSettings = pageSettings;
        }
        printerRow.assign(static_cast<std::size_t>(printerWidth) * static_cast<std::size_t>(channels), 255);
        rowsFed = 0;
        // Switched on only now, so that the spool gets the page's own bytes and not what ending
        // the old job or making the new one wrote.
        capturing = spool != nullptr;
        job->BeginPage(printerWidth, printerHeight);
        pageOpen = true;
    }

    // How a raster page meets the paper: stretched over the whole sheet, or
    // placed on it by the ticket.
    void LayOutRasterPage() {
        printerDpi = RasterPrinterDpi(page.xDpi, page.yDpi);
        resampler.reset();
        // Without a paper, or when an upright raster already has the paper's size, the raster is
        // the sheet and margins play no part.
        if (!ticket.paper || (IsUpright(ticket.orientation) && IsPageOf(page, *ticket.paper))) {
            printerWidth = Rescaled(page.width, page.xDpi, printerDpi);
            printerHeight = Rescaled(page.height, page.yDpi, printerDpi);
            // When both axes are already at the printer's resolution there is no resampler, and
            // lines go to the module as they come. At 600 x 300 dpi only the height doubles, but
            // the page still needs one.
            if (page.xDpi != printerDpi || page.yDpi != printerDpi) {
                resampler = std::make_unique<RowResampler>(
                    Stretched(page.width, page.height, printerWidth, printerHeight), channels);
            }
            return;
        }
        const PageGeometry geometry =
            ComputePageGeometry(*ticket.paper, ticket.margins, Resolution{printerDpi, printerDpi});
        const Content content{{page.width, page.height},
                              ContentResolution{static_cast<double>(page.xDpi), static_cast<double>(page.yDpi)}};
        const Placement placement = PlaceContent(geometry, content, PlacementForTicket(ticket, true));
        // The printer page is the paper here, not the raster, and the resampler makes the sheet's
        // rows around the content as well.
        printerWidth = geometry.page.width;
        printerHeight = geometry.page.height;
        resampler = std::make_unique<RowResampler>(placement, channels);
    }

    void FeedPrinterRow(std::span<const std::uint8_t> row) {
        // Rows beyond the page's height are dropped without an error.
        if (rowsFed >= printerHeight) return;
        if (channels == 3) {
            job->FeedRgbRow(row);
        } else {
            job->FeedGreyRow(row);
        }
        ++rowsFed;
    }

    // Makes every page row the source lines pushed so far allow. One line may yield none or
    // several: going from 98 to 300 dpi, about three. The stop check is asked before each row.
    void DrainResampler() {
        while (!resampler->Done() && !resampler->NeedsSourceRow() && !Halted()) {
            resampler->ProducePageRow(printerRow);
            FeedPrinterRow(printerRow);
        }
    }

    void Feed(std::span<const std::uint8_t> line) {
        std::span<const std::uint8_t> row = line;
        if (page.colour == RasterPixels::Black) {
            // Ink amounts, 0 for white: the printer's grey is the other way round.
            converted.resize(line.size());
            std::transform(line.begin(), line.end(), converted.begin(),
                           [](std::uint8_t ink) { return static_cast<std::uint8_t>(255 - ink); });
            row = converted;
        }
        if (!resampler) {
            FeedPrinterRow(row);
            return;
        }
        // The page rows above the content (a margin, a centred placement)
        // need no source row: they are made first, so that this line is
        // the one the resampler takes next and none is dropped.
        DrainResampler();
        // Once the resampler is done, further source lines are not needed and fall away here.
        if (!resampler->Done() && resampler->NeedsSourceRow()) resampler->PushSourceRow(row);
        DrainResampler();
    }

    // Replays the spooled pages from `first` up to, not including, `end`, `times` over. Sheets are
    // counted after a replay has gone through, so an interrupted one adds none.
    void SendCopies(std::size_t first, std::size_t end, int times) {
        for (int copy = 0; copy < times && !Halted(); ++copy) {
            if (!spool->Replay(first, end, setup.copySink ? setup.copySink : sink, [this] { return Halted(); })) return;
            sheets += static_cast<int>(end - first);
        }
    }

    // Ends the open page in every case: complete, broken off by a failure, or halted. Whatever the
    // caller did not deliver is made white, except after a stop, where the page is cut instead.
    void CompletePage() {
        if (resampler) {
            const std::vector<std::uint8_t> white(
                static_cast<std::size_t>(page.width) * static_cast<std::size_t>(channels), 255);
            // These lines go straight to the resampler and not through Feed: 255 is already the
            // printer's white, and Feed would turn it to black on a page of ink amounts.
            while (!resampler->Done() && !Halted()) {
                if (resampler->NeedsSourceRow()) resampler->PushSourceRow(white);
                DrainResampler();
            }
        } else {
            std::fill(printerRow.begin(), printerRow.end(), std::uint8_t{255});
            while (rowsFed < printerHeight && !Halted()) FeedPrinterRow(printerRow);
        }
        // Reads the flag without asking the stop check again, so a stop that comes after the last
        // row does not cut a complete page.
        if (halted) {
            job->CutPage();
        } else {
            job->EndPage();
        }
        pageOpen = false;
        resampler.reset();
        ++pagesPrinted;
        ++sheets;
        if (capturing) {
            // Only after the page's end has been written, as those bytes belong to its copies too.
            capturing = false;
            spool->EndPage();
            // Uncollated copies follow their page; a failed or stopped page gets none.
            if (!ticket.collate && !halted && !failure) SendCopies(spool->pages() - 1, spool->pages(), ticket.copies - 1);
            // Without collation the spool holds one page at a time; with it, pages gather until
            // Finish.
            if (!ticket.collate) spool->Clear();
        }
        if (pageEnded) pageEnded(EndedPage{pagesPrinted, printerWidth, printerHeight, printerDpi, jobSettings.codes});
    }
};

RasterJob::RasterJob(const JobTicket& ticket, ByteSink sink, const RasterJobSetup& setup)
    : impl_(std::make_unique<Impl>(ticket, std::move(sink), setup)) {}

RasterJob::~RasterJob() = default;

void RasterJob::SetStopCheck(std::function<bool()> stopped) { impl_->stopCheck = std::move(stopped); }
// Shows whether a stop has been noticed so far; it does not call the stop check itself.
bool RasterJob::halted() const { return impl_->halted; }
void RasterJob::SetPageEndedHook(std::function<void(const EndedPage&)> hook) { impl_->pageEnded = std::move(hook); }
const std::optional<JobFailure>& RasterJob::failure() const { return impl_->failure; }
bool RasterJob::streamEnded() const { return impl_->finished && !impl_->streamCut; }
bool RasterJob::pageOpen() const { return impl_->pageOpen; }
// Zero between pages; for an open page, what EndPage would still find lacking.
int RasterJob::linesMissing() const { return impl_->pageOpen ? impl_->page.height - impl_->linesReceived : 0; }
int RasterJob::linesReceived() const { return impl_->linesReceived; }
int RasterJob::pagesPrinted() const { return impl_->pagesPrinted; }
int RasterJob::sheetsPrinted() const { return impl_->sheets; }
const std::optional<PrintSettings>& RasterJob::settings() const { return impl_->settings; }

// Closes a page the caller left open before a new one starts. If that page is short of lines,
// EndPage fails the job and the new page is refused.
bool RasterJob::ReadyForPage() {
    Impl& s = *impl_;
    if (s.failure || s.finished) return false;
    if (s.Halted()) {
        EndPageEarly();
        return false;
    }
    return !s.pageOpen || EndPage();
}

bool RasterJob::StartPage(const RasterPage& page) {
    Impl& s = *impl_;
    if (!ReadyForPage()) return false;
    // Counted before the size is checked, so the failure message names the right page.
    ++s.pagesGiven;
    if (page.width < 1 || page.height < 1 || page.xDpi < 1 || page.yDpi < 1) {
        Fail(FailureKind::Document,
             "page " + std::to_string(s.pagesGiven) + " has a raster of " + std::to_string(page.width) + " x " +
                 std::to_string(page.height) + " pixels at " + std::to_string(page.xDpi) + " x " +
                 std::to_string(page.yDpi) + " dpi",
             kExitBadImage);
        return false;
    }
    s.page = page;
    s.channels = ChannelsOf(page.colour);
    s.linesReceived = 0;
    s.pageSkipped = s.setup.selectPages && !InPageRanges(s.ticket.pageRanges, s.pagesGiven);
    // A skipped page counts as open but never reaches the module: its lines are checked and
    // counted, then dropped, and it settles no settings.
    if (s.pageSkipped) {
        s.pageOpen = true;
        return true;
    }
    return s.Guarded([&] {
        // Grey and ink rasters both count as grey; only RGB asks for colour.
        s.SettleSettings(page.colour != RasterPixels::Rgb);
        s.LayOutRasterPage();
        PrintSettings pageSettings = *s.settings;
        // Each page carries its own resolution, so a change from 300 to 600 dpi between pages
        // opens a new module job.
        pageSettings.resolution = s.printerDpi;
        s.BeginPrinterPage(pageSettings);
    });
}

// For pages already laid out in printer pixels: there is no resampling, and page ranges are not
// applied. The first page's settings stay for the pages started this way, a colour page after a
// grey one included.
bool RasterJob::StartPrinterPage(int width, int height, bool grey) {
    Impl& s = *impl_;
    if (!ReadyForPage()) return false;
    ++s.pagesGiven;
    if (!s.settings) s.settings = s.RasterSettings(grey);
    const int dpi = LayoutDpi(*s.settings);
    s.page = RasterPage{width, height, dpi, dpi, grey ? RasterPixels::Grey : RasterPixels::Rgb};
    s.channels = grey ? 1 : 3;
    s.linesReceived = 0;
    s.pageSkipped = false;
    s.printerDpi = dpi;
    s.printerWidth = width;
    s.printerHeight = height;
    s.resampler.reset();
    return s.Guarded([&] { s.BeginPrinterPage(*s.settings); });
}

// The gate for both kinds of line: a failed or halted job refuses it, a line without an open page
// or past its height is dropped, which callers treat as success, and the rest are taken.
RasterJob::LineTurn RasterJob::NextLine() {
    Impl& s = *impl_;
    if (s.failure) return LineTurn::Refused;
    if (s.Halted()) {
        EndPageEarly();
        return LineTurn::Refused;
    }
    if (!s.pageOpen || s.linesReceived >= s.page.height) return LineTurn::Dropped;  // lines past the page are not printed
    return LineTurn::Taken;
}

bool RasterJob::WriteLine(std::span<const std::uint8_t> line) {
    Impl& s = *impl_;
    const LineTurn turn = NextLine();
    if (turn != LineTurn::Taken) return turn == LineTurn::Dropped;
    const std::size_t expected = static_cast<std::size_t>(s.page.width) * static_cast<std::size_t>(s.channels);
    // A line of 2480 RGB pixels needs 7440 bytes. A shorter one fails the job, while a longer one,
    // such as a padded line, is cut to that length below.
    if (line.size() < expected) {
        Fail(FailureKind::Document,
             "line " + std::to_string(s.linesReceived) + " of page " + std::to_string(s.pagesGiven) + " has " +
                 std::to_string(line.size()) + " bytes, not " + std::to_string(expected),
             kExitBadImage);
        return false;
    }
    ++s.linesReceived;
    if (s.pageSkipped) return true;
    return s.Guarded([&] { s.Feed(line.first(expected)); });
}

// Hands over a row that is halftoned already, past the inversion and the resampler. Both line
// counts grow by one here, as each line is one printer row.
bool RasterJob::WriteHalftonedLine(const HalftonedRow& row) {
    Impl& s = *impl_;
    const LineTurn turn = NextLine();
    if (turn != LineTurn::Taken) return turn == LineTurn::Dropped;
    ++s.linesReceived;
    if (s.pageSkipped) return true;
    return s.Guarded([&] {
        if (s.resampler) throw HostError(kExitFailure, "a halftoned line for a page that is resampled");
        s.job->FeedHalftonedRow(row);
        // Counted here because FeedPrinterRow is bypassed; CompletePage relies on it to add white
        // only for the rows that are lacking.
        ++s.rowsFed;
    });
}

// Returns true when no page is open, so calling it twice does no harm. A page short of lines fails
// the job, and Fail then completes it in white.
bool RasterJob::EndPage() {
    Impl& s = *impl_;
    if (s.failure) return false;
    if (s.Halted()) {
        EndPageEarly();
        return false;
    }
    if (!s.pageOpen) return true;
    if (s.linesReceived < s.page.height) {
        Fail(FailureKind::Document,
             "the raster of page " + std::to_string(s.pagesGiven) + " ended after " +
                 std::to_string(s.linesReceived) + " of its " + std::to_string(s.page.height) + " lines",
             kExitTruncated);
        return false;
    }
    if (s.pageSkipped) {
        s.pageOpen = false;
        return true;
    }
    return s.Guarded([&] { s.CompletePage(); });
}

void RasterJob::Fail(FailureKind kind, const std::string& message, ExitCode exitCode, const char* reason) {
    Impl& s = *impl_;
    if (s.failure) return;
    // Recorded before the page is completed, so that CompletePage sends no copies of a broken page
    // and a second fault cannot replace this one.
    s.failure = JobFailure{kind, message, exitCode, reason};
    if (s.pageOpen && s.pageSkipped) s.pageOpen = false;
    // The rest of the page is left white, so that the stream ends it.
    if (s.pageOpen && s.job) s.Guarded([&] { s.CompletePage(); });
}

// The flag is set first: it stops the filling loops in CompletePage at once and makes it cut the
// page. A skipped page has nothing on the module and is merely closed.
void RasterJob::EndPageEarly() {
    Impl& s = *impl_;
    s.halted = true;
    if (s.pageOpen && s.pageSkipped) s.pageOpen = false;
    if (s.pageOpen && s.job && !s.failure) s.Guarded([&] { s.CompletePage(); });
}

// Closes the open page and ends the module job; a second call only repeats the result. After a
// failure recorded by Fail the module job is still there and is ended properly, whereas one that
// threw is already gone.
bool RasterJob::Finish() {
    Impl& s = *impl_;
    if (s.finished) return !s.failure;
    if (s.pageOpen && !s.failure) {
        if (s.Halted()) {
            EndPageEarly();
        } else {
            EndPage();
        }
    }
    s.finished = true;
    if (s.job) {
        s.Guarded([&] {
            // Collated copies: the whole set again, once every page of it is known.
            if (s.spool && s.ticket.collate && !s.halted && !s.failure) {
                // The first set went out as it was printed, so three copies of five pages replay
                // ten and bring the sheets to 15. They are sent before the module job ends, so its
                // closing bytes follow the last copy.
                s.SendCopies(0, s.spool->pages(), s.ticket.copies - 1);
            }
            s.job->Finish();
            s.job.reset();
        });
    }
    return !s.failure;
}

}  // namespace inkband::host
