// The streaming print job of inkband/host.h.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/lane_pool.h"
#include "inkband/host.h"
#include "inkband/host_error.h"
#include "inkband/print_modes.h"
#include "print/module_job.h"
#include "inkband/page_limits.h"
#include "print/halftoned_row.h"
#include "print/page_rasterizer.h"
#include "print/setup_block.h"

namespace inkband::host {
namespace {

// Failed doubles as the state during a call that talks to the module: it is set first and replaced
// only on success, so an exception leaves the job in Failed with no catch block.
enum class Stage { BetweenPages, InPage, Failed, Finished };

[[noreturn]] void OutOfOrder(const std::string& what) {
    throw HostError(kExitFailure, "print job driven out of order: " + what);
}

// Workers only when more than one thread is asked for.
std::unique_ptr<LanePool> PoolFor(int threads) {
    // A null pool is how one thread is expressed; the rasterizer then builds rows on the caller's
    // thread.
    const int count = LanePool::ThreadsFor(threads);
    return count > 1 ? std::make_unique<LanePool>(count) : nullptr;
}

// The job's line width, once it is known to fit the mode.
int CheckedLineWidth(const ModeDescription& mode, int rowsPerBand, int lineWidth) {
    // Checked ahead of the mode's own limits, so that a zero or negative width gets a message of
    // its own.
    if (lineWidth < 1) {
        throw HostError(kExitFailure, "a print job needs a line width of at least 1 pixel, not " + std::to_string(lineWidth));
    }
    CheckPageWidth(mode, rowsPerBand, lineWidth, "the job's widest page");
    return lineWidth;
}

}  // namespace

struct PrintJob::Impl {
    Impl(const PrintSettings& settings, int widestPage, ByteSink writer, PrintObserver* watcher)
        : dither(settings.dither),
          threads(settings.threads),
          mode(PrintableMode(settings.codes)),
          lineWidth(CheckedLineWidth(mode, RowsPerBand(settings.resolution, settings.variant), widestPage)),
          setup(MakeSetup(settings, lineWidth)),
          separator(InputLetters(mode)),
          sink(std::move(writer)),
          observer(watcher) {
        module.SetUpJob(setup);
    }

    // Refuses a call the stage does not allow, before anything is done.
    void Require(Stage wanted, const char* call) const {
        if (stage == wanted) return;
        // No case needs a break, because OutOfOrder never returns. The wanted stage has already
        // left above, so the case reached names what stands in the way.
        switch (stage) {
            case Stage::BetweenPages: OutOfOrder(std::string(call) + " with no page begun");
            case Stage::InPage: OutOfOrder(std::string(call) + " while " + PageName() + " is open");
            case Stage::Failed: OutOfOrder(std::string(call) + " after a failed call; the job can only be destroyed");
            case Stage::Finished: OutOfOrder(std::string(call) + " after Finish");
        }
    }

    std::string PageName() const { return "page " + std::to_string(page); }

    void BeginPage(int width, int height) {
        Require(Stage::BetweenPages, "BeginPage");
        const std::string next = "page " + std::to_string(page + 1);
        if (width < 1 || height < 0) {
            throw HostError(kExitBadImage, next + " has no pixels: " + std::to_string(width) + " x " +
                                               std::to_string(height));
        }
        if (width > lineWidth) {
            throw HostError(kExitTooWide, next + " is " + std::to_string(width) +
                                              " pixels wide; the job was opened for pages of at most " +
                                              std::to_string(lineWidth) + " pixels");
        }
        stage = Stage::Failed;  // until the module has set the page up
        ++page;
        pageWidth = width;
        pageHeight = height;
        row = 0;
        pageBytes = 0;
        if (observer != nullptr) observer->OnPageStart(page, width, height);
        module.SetUpPage(setup, PageName());
        stage = Stage::InPage;
    }

    void FeedRgbRow(std::span<const std::uint8_t> rgb) {
        Require(Stage::InPage, "FeedRgbRow");
        CheckRow(rgb.size(), 3, "FeedRgbRow");
        FeedRow(rgb.data(), RowPixels::Rgb);
    }

    void FeedGreyRow(std::span<const std::uint8_t> grey) {
        Require(Stage::InPage, "FeedGreyRow");
        CheckRow(grey.size(), 1, "FeedGreyRow");
        FeedRow(grey.data(), RowPixels::Grey);
    }

    void CheckRowNumber(const char* call) const {
        if (row >= pageHeight) {
            OutOfOrder(std::string(call) + " after the last of the " + std::to_string(pageHeight) + " rows of " +
                       PageName());
        }
    }

    void CheckRow(std::size_t bytes, std::size_t bytesPerPixel, const char* call) const {
        CheckRowNumber(call);
        const std::size_t wanted = static_cast<std::size_t>(pageWidth) * bytesPerPixel;
        if (bytes != wanted) {
            OutOfOrder(std::string(call) + " takes " + std::to_string(wanted) + " bytes for a row of " + PageName() +
                       " (" + std::to_string(pageWidth) + " pixels), not " + std::to_string(bytes));
        }
    }

    void FeedHalftonedRow(const HalftonedRow& halftoned) {
        Require(Stage::InPage, "FeedHalftonedRow");
        CheckRowNumber("FeedHalftonedRow");
        if (rasterizer) OutOfOrder("FeedHalftonedRow after pixel rows of " + PageName());
        if (!halftonedLines) halftonedLines.emplace(mode, lineWidth);
        stage = Stage::Failed;  // until the row is sent and completed
        RasterLine& line = halftonedLines->Rebuild(row, pageWidth, halftoned);
        SendBuiltRow(line, observer != nullptr ? halftonedLines->Levels(pageWidth) : nullptr);
        ++row;
        stage = Stage::InPage;
    }

    void FeedRow(const std::uint8_t* pixels, RowPixels kind) {
        if (!rasterizer) {
            if (row > 0) OutOfOrder("a pixel row after halftoned rows of " + PageName());
            // Started with the first pixel row: a job given rows halftoned
            // ahead has no use for its workers.
            if (!pool) pool = PoolFor(threads);
            rasterizer.emplace(mode, separator, dither, pageWidth, pageHeight, pool.get(),
                               [this](RasterLine& line, const std::uint8_t* const* levels) { SendBuiltRow(line, levels); });
        }
        stage = Stage::Failed;  // until the rows it lets through are sent and completed
        rasterizer->FeedRow(pixels, kind);
        ++row;
        stage = Stage::InPage;
    }

    // A built row to the module, on the caller's thread and in row order,
    // whichever call lets it through (a fed row's, or a row halftoned
    // ahead).
    void SendBuiltRow(RasterLine& line, const std::uint8_t* const* levels) {
        // The row number comes from the line, because `row` may already be several rows ahead of
        // the one being sent.
        const int y = line.row;
        if (observer != nullptr) {
            for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
                observer->OnPlaneRow(page, y, static_cast<int>(plane), levels[plane], pageWidth);
            }
        }
        pageBytes += module.SendRow(line, "row " + std::to_string(y) + " of " + PageName(), sink);
        if (observer != nullptr) observer->OnRowDone(page, y);
    }

    std::size_t EndPage() {
        Require(Stage::InPage, "EndPage");
        if (row < pageHeight) {
            OutOfOrder("EndPage after " + std::to_string(row) + " of the " + std::to_string(pageHeight) + " rows of " +
                       PageName());
        }
        return EndOpenPage();
    }

    std::size_t CutPage() {
        Require(Stage::InPage, "CutPage");
        stage = Stage::Failed;  // until the rows fed are sent
        if (rasterizer) rasterizer->SendRowsFed();
        return EndOpenPage();
    }

    // The page's last list: the module ends the page wherever its rows
    // stop, as it ends every page after its last band.
    std::size_t EndOpenPage() {
        stage = Stage::Failed;  // until the page's last list is sent and completed
        pageBytes += module.EndPage(PageName(), sink);
        rasterizer.reset();
        if (observer != nullptr) observer->OnPageEnd(page, pageBytes);
        stage = Stage::BetweenPages;
        return pageBytes;
    }

    void Finish() {
        // The module is closed in whatever stage the job is, and only then is a wrong stage
        // reported, so even an abandoned page or a failed job gets its Close. The old stage is
        // kept because the message depends on it and the next lines overwrite it.
        const Stage was = stage;
        module.Close();
        stage = Stage::Finished;
        // The one proper ending, which includes a job without pages; each other stage ends in an
        // exception.
        if (was == Stage::BetweenPages) return;
        if (was == Stage::InPage) {
            OutOfOrder("Finish while " + PageName() + " is open (" + std::to_string(row) + " of " +
                       std::to_string(pageHeight) + " rows fed)");
        }
        if (was == Stage::Failed) OutOfOrder("Finish after a failed call; the stream is incomplete");
        OutOfOrder("Finish after Finish");
    }

    const DitherKind dither;
    const int threads;
    const ModeDescription mode;
    const int lineWidth;
    const SetupBlock setup;
    const Separator separator;  // the mode's tier tables, made once for the job
    const ByteSink sink;
    PrintObserver* const observer;
    ModuleJob module;  // opened once the settings are known to be printable

    Stage stage = Stage::BetweenPages;
    int page = 0;  // the open or last page, from 1
    int pageWidth = 0;
    int pageHeight = 0;
    int row = 0;  // the next row to feed
    std::size_t pageBytes = 0;
    std::unique_ptr<LanePool> pool;            // none for one thread
    std::optional<HalftonedLines> halftonedLines;  // once a page takes halftoned rows
    // The open page's, from its first pixel row; reads `mode`, `separator`
    // and `pool`; destroyed first.
    std::optional<PageRasterizer> rasterizer;
};

// Impl lives on the heap, so its address stays the same when a PrintJob is moved. The row callback
// depends on this, as it captures the Impl's `this`.
PrintJob::PrintJob(const PrintSettings& settings, int lineWidth, ByteSink sink, PrintObserver* observer)
    : impl_(std::make_unique<Impl>(settings, lineWidth, std::move(sink), observer)) {}

// Defaulted here, where Impl is a complete type and can be destroyed. A moved-from job has no
// Impl, so it may only be destroyed or assigned to.
PrintJob::~PrintJob() = default;
PrintJob::PrintJob(PrintJob&&) noexcept = default;
PrintJob& PrintJob::operator=(PrintJob&&) noexcept = default;

void PrintJob::BeginPage(int width, int height) { impl_->BeginPage(width, height); }
void PrintJob::FeedRgbRow(std::span<const std::uint8_t> rgb) { impl_->FeedRgbRow(rgb); }
void PrintJob::FeedGreyRow(std::span<const std::uint8_t> grey) { impl_->FeedGreyRow(grey); }
void PrintJob::FeedHalftonedRow(const HalftonedRow& row) { impl_->FeedHalftonedRow(row); }
std::size_t PrintJob::EndPage() { return impl_->EndPage(); }
std::size_t PrintJob::CutPage() { return impl_->CutPage(); }
void PrintJob::Finish() { impl_->Finish(); }

}  // namespace inkband::host
