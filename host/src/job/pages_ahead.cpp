/*
 * Worker threads claim a document job's pages in turn order, open them, render and halftone them
 * into blocks of rows, and queue the blocks in one slot per page. The caller's thread goes through
 * the turns with Await, then Rows, then Finish. One mutex guards the slots, the memory count and
 * the spare blocks, and two condition variables wake the workers and the caller apart. Turns order
 * both the claiming of pages and the asking for memory, and the page at current_ is exempt from
 * the limits that hold back the others.
 */
#include "job/pages_ahead.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "job/document_page.h"
#include "print/page_rasterizer.h"

namespace inkband::host {
namespace {

constexpr std::uint8_t kPaperWhite = 255;
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// The room for a page's halftoned rows, `width` x `height` pixels, at their
// fullest, between the page printing's room and kPageRowBytesAhead.
std::uint64_t RowRoomOf(const HalftonedRowFormat& format, int width, int height) {
    // Widened before multiplying, so the product is made in 64 bits. At 620 bytes a row, 7016 rows
    // come to 4,349,920 bytes, just above the 4 MiB floor, and are kept as they are.
    const std::uint64_t fullest = static_cast<std::uint64_t>(format.MostBytes(width)) * static_cast<std::uint64_t>(height);
    return std::clamp(fullest, PagesAhead::kCurrentRowBytes, PagesAhead::kPageRowBytesAhead);
}

}  // namespace

PagesAhead::Halftoning::Halftoning(const PrintSettings& settings)
    : mode(PrintableMode(settings.codes)), separator(InputLetters(mode)), dither(settings.dither), format(mode) {}

std::uint64_t PagesAhead::Halftoning::WorkingBytes(int width) const {
    // With four planes there is one group, so a pixel costs 4 + 2 * 4 + 32 = 44 bytes, and a row
    // of 4960 pixels 218,240. A fifth plane opens a second group: 4 + 10 + 64 = 78 bytes a pixel.
    constexpr std::uint64_t kAmounts = 4, kPlaneBytes = 2, kGroupBytes = 32, kGroupPlanes = 4;
    const std::uint64_t planes = mode.inputs.size();
    const std::uint64_t groups = (planes + kGroupPlanes - 1) / kGroupPlanes;
    const std::uint64_t perPixel = kAmounts + kPlaneBytes * planes + kGroupBytes * groups;
    return perPixel * static_cast<std::uint64_t>(std::max(width, 0));
}

// Opens the first page to measure it and divides the limit by its need: with 256 MiB and a page of
// 100 MiB, two workers, if threads and pages allow as many.
int PagesAhead::WorkersFor(const DocumentJobPlan& plan, const Halftoning* halftoning, int threads,
                           std::uint64_t limitBytes) {
    if (plan.pages.empty()) return 1;
    auto workers = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(threads, 1)), plan.pages.size());
    try {
        // Opening a page reads none of its pixels.
        const DocumentJobPlan::Page& first = plan.pages.front();
        const OpenedPage page = OpenDocumentPage(plan, *plan.inputs[first.input].document, first);
        std::uint64_t pageBytes = page.workingBytes;
        if (halftoning != nullptr) {
            pageBytes += halftoning->WorkingBytes(page.sheetWidth) +
                         RowRoomOf(halftoning->format, page.sheetWidth, page.sheetHeight);
        }
        // The divisor is kept from zero, and the lower bound of one keeps a job going whose first
        // page alone exceeds the limit.
        workers = std::clamp<std::uint64_t>(limitBytes / std::max<std::uint64_t>(pageBytes, 1), 1, workers);
    } catch (...) {
        // The page's fault surfaces at its turn; one worker meets it there.
        workers = 1;
    }
    return static_cast<int>(workers);
}

// A block holds at least one row of plan.lineWidth at its fullest, since StoreRow puts a row whole
// into one block.
PagesAhead::PagesAhead(const DocumentJobPlan& plan, const Halftoning* halftoning, int workers,
                       std::uint64_t limitBytes, const PageMemoryHook& reserveMemory)
    : plan_(plan),
      halftoning_(halftoning),
      reserveMemory_(reserveMemory),
      limitBytes_(limitBytes),
      blockBytes_(std::max(kBlockBytes, halftoning != nullptr ? halftoning->format.MostBytes(plan.lineWidth) : 0)) {
    const int count = std::max(workers, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    // A thread may enter Work before the constructor returns, so nothing it reads may be set after
    // this loop.
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

PagesAhead::~PagesAhead() {
    {
        // Set under the mutex so that no worker can test its wait condition, miss the flag and
        // then sleep through the notification.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    forWorkers_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// A first, coarse gate, called with mutex_ held: the page's size is not known until it is opened,
// and RunPage then tests the exact amounts.
bool PagesAhead::MayStart(std::size_t turn) const { return turn == current_ || heldBytes_ < limitBytes_; }

bool PagesAhead::AdmitsBlock(std::size_t turn, const Slot& slot) const {
    // The page being printed keeps only a few blocks ahead of the caller.
    const std::uint64_t room = turn == current_ ? std::min(slot.rowLimit, kCurrentRowBytes) : slot.rowLimit;
    // The first block is admitted whatever the room, so a page can always make progress. With 1
    // MiB blocks and 4 MiB of room, a fourth block is admitted (3 + 1 <= 4) and a fifth waits.
    return slot.rowBytes == 0 || slot.rowBytes + blockBytes_ <= room;
}

void PagesAhead::Work() {
    // This worker's own openings of the job's files, by input.
    std::map<std::size_t, std::shared_ptr<Document>> documents;
    for (;;) {
        std::size_t turn = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            forWorkers_.wait(lock, [&] { return stopping_ || next_ >= plan_.pages.size() || MayStart(next_); });
            if (stopping_ || next_ >= plan_.pages.size()) return;
            // The turn is taken and its slot made under one lock, so two workers never get the
            // same page.
            turn = next_++;
            slots_[turn];
        }
        RunPage(turn, documents);
    }
}

// With 1 MiB blocks, rows of 4.5 MiB at their fullest are rounded up to 5 MiB and given one block
// more, 6 MiB in all.
std::uint64_t PagesAhead::RowLimitOf(const OpenedPage& page) const {
    if (halftoning_ == nullptr) return 0;
    const std::uint64_t limit = RowRoomOf(halftoning_->format, page.sheetWidth, page.sheetHeight);
    return (limit + blockBytes_ - 1) / blockBytes_ * blockBytes_ + blockBytes_;  // whole blocks, one partly filled
}

std::uint64_t PagesAhead::WorkingBytesOf(const OpenedPage& page) const {
    return page.workingBytes + (halftoning_ != nullptr ? halftoning_->WorkingBytes(page.sheetWidth) : 0);
}

// Runs without mutex_, so the hook may take its time while other workers and the caller go on. A
// lowered rowLimit goes back to RunPage, which corrects the count by the difference.
PageMemoryGrant PagesAhead::Reserve(std::size_t turn, const OpenedPage& page, std::uint64_t working,
                                    std::uint64_t& rowLimit) {
    if (!reserveMemory_) return {};
    const std::function<bool()> abandoned = [this] { return stopping_.load(); };
    const int number = static_cast<int>(turn + 1);
    PageMemoryGrant grant = reserveMemory_(working + rowLimit, number, page.report.content, abandoned);
    // A halftoned page comes here with at least 5 MiB of row room, so a refusal always gets a
    // second, smaller try; a dry run's room is zero and gets none.
    if (grant.refusal && rowLimit > kCurrentRowBytes) {
        // Too much to read ahead with, perhaps not too much to print with.
        rowLimit = kCurrentRowBytes;
        grant = reserveMemory_(working + rowLimit, number, page.report.content, abandoned);
    }
    return grant;
}

// Takes one page through opening, claiming memory, announcing it to the caller and making its
// rows. Faults are kept in the slot for the caller's thread to rethrow, so they do not end the
// worker.
void PagesAhead::RunPage(std::size_t turn, std::map<std::size_t, std::shared_ptr<Document>>& documents) {
    Slot* slot = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Map nodes stay where they are while other turns come and go, so the pointer holds until
        // Finish erases this turn. Finish must therefore not come before the slot is finished.
        slot = &slots_[turn];
    }
    const DocumentJobPlan::Page& planned = plan_.pages[turn];
    std::optional<OpenedPage> page;
    std::exception_ptr error;  // of opening the page, then of reading its rows
    try {
        std::shared_ptr<Document>& document = documents[planned.input];
        // Opened at this worker's first page of the input and kept for its later ones. If opening
        // throws, the entry stays null and the next such page tries again.
        if (!document) document = OpenDocument(plan_.inputs[planned.input].file);
        page.emplace(OpenDocumentPage(plan_, *document, planned));
    } catch (...) {
        error = std::current_exception();
    }
    // Memory is taken in page order, so that a page ahead never takes what
    // the page before it waits for; a page ahead starts only once its reader
    // and its rows fit within the limit besides the pages in hand.
    const std::uint64_t working = page && !error ? WorkingBytesOf(*page) : 0;
    std::uint64_t rowLimit = page && !error ? RowLimitOf(*page) : 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The current page passes whatever the sum is; otherwise a page larger than the limit
        // would wait forever. A page that failed to open claims zero but still waits its turn, so
        // that reserveTurn_ moves on past it.
        forWorkers_.wait(lock, [&] {
            return stopping_ ||
                   (reserveTurn_ == turn && (turn == current_ || heldBytes_ + working + rowLimit <= limitBytes_));
        });
        heldBytes_ += working + rowLimit;
        if (stopping_) page.reset();  // the job will not print it: its memory is not asked for
    }
    PageMemoryGrant grant;
    const std::uint64_t claimedRows = rowLimit;
    if (page && !error) {
        try {
            grant = Reserve(turn, *page, working, rowLimit);
        } catch (...) {
            error = std::current_exception();
        }
    }
    bool reads = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        reads = page && !error && !grant.refusal && !stopping_;
        // When the job stops, a worker can leave the wait above out of turn, and must not then
        // advance the count for another page.
        if (reserveTurn_ == turn) ++reserveTurn_;
        slot->opened = true;
        slot->openError = error;
        // If 7 MiB were claimed for rows and the grant came only with 4 MiB, 3 MiB return to the
        // count here.
        heldBytes_ -= claimedRows - rowLimit;  // what a smaller grant gave back
        // Zero for a page that is not read: its whole claim is given back below, and Finish must
        // not subtract it a second time.
        slot->rowLimit = reads ? rowLimit : 0;
        if (page) {
            slot->page.report = page->report;
            slot->page.sheetWidth = page->sheetWidth;
            slot->page.sheetHeight = page->sheetHeight;
            slot->page.grey = page->grey;
        }
        slot->page.grant = std::move(grant);
        if (!reads) heldBytes_ -= working + rowLimit;
        // Nothing more will come for such a page, so Rows returns at once instead of waiting.
        slot->finished = !reads;
    }
    forWorkers_.notify_all();  // the next page's turn to ask for memory
    forCaller_.notify_all();
    if (!reads) return;
    try {
        MakeRows(turn, *slot, *page, error);
    } catch (const Abandoned&) {
    } catch (...) {
        error = std::current_exception();
    }
    page.reset();  // the reader's memory, before it is counted as given back
    Publish(turn, *slot);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only the working memory is given back here; the room for rows stays counted until
        // Finish, as the caller may still be reading them.
        heldBytes_ -= working;
        if (slot->filling) {  // empty, or abandoned: nobody reads it
            slot->rowBytes -= blockBytes_;
            slot->filling.reset();
        }
        slot->error = error;
        // Set together with the error under one lock, so Rows cannot see the page finished without
        // its fault.
        slot->finished = true;
    }
    forWorkers_.notify_all();
    forCaller_.notify_all();
}

std::unique_ptr<PagesAhead::Block> PagesAhead::TakeBlock(std::size_t turn, Slot& slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    forWorkers_.wait(lock, [&] { return stopping_ || AdmitsBlock(turn, slot); });
    if (stopping_) throw Abandoned{};
    std::unique_ptr<Block> block;
    if (spare_.empty()) {
        block = std::make_unique<Block>();
        // Reserved once at full size; clearing a block in Rows keeps its capacity, so reused
        // blocks need no new allocation.
        block->bytes.reserve(blockBytes_);
    } else {
        block = std::move(spare_.back());
        spare_.pop_back();
    }
    // A block counts at its full size however few rows it gets, which matches what it has
    // reserved.
    slot.rowBytes += blockBytes_;
    return block;
}

void PagesAhead::Publish(std::size_t turn, Slot& slot) {
    if (!slot.filling || slot.filling->rows == 0) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.ready.push_back(std::move(slot.filling));
        // The caller waits for rows of the current page alone. If this page becomes current later,
        // Rows looks at the queue before it sleeps, so no wake-up is lost.
        if (turn != current_) return;
    }
    forCaller_.notify_all();
}

void PagesAhead::CheckStop() const {
    // Relaxed order is enough, as nothing else is read on the strength of this flag.
    if (stopping_.load(std::memory_order_relaxed)) throw Abandoned{};
}

// A reader's fault comes back in `error` with a normal return, after white rows have filled the
// page; a halftoning fault or a stop is thrown.
void PagesAhead::MakeRows(std::size_t turn, Slot& slot, OpenedPage& page, std::exception_ptr& error) {
    if (halftoning_ == nullptr) {
        ProduceSheetRows(page, [this](std::span<const std::uint8_t>) { CheckStop(); });
        return;
    }
    const Halftoning& halftoning = *halftoning_;
    PageRasterizer rasterizer(halftoning.mode, halftoning.separator, halftoning.dither, page.sheetWidth,
                              page.sheetHeight, nullptr,
                              [&](RasterLine& line, const std::uint8_t* const*) { StoreRow(turn, slot, line); });
    const RowPixels kind = page.grey ? RowPixels::Grey : RowPixels::Rgb;
    int rows = 0;
    // Both kinds of fault pass out through ProduceSheetRows, and this flag tells them apart.
    bool halftoningFailed = false;
    try {
        ProduceSheetRows(page, [&](std::span<const std::uint8_t> row) {
            CheckStop();
            try {
                rasterizer.FeedRow(row.data(), kind);
            } catch (...) {
                halftoningFailed = true;
                throw;
            }
            ++rows;
        });
        return;
    } catch (const Abandoned&) {
        throw;
    } catch (...) {
        if (halftoningFailed) throw;
        error = std::current_exception();
    }
    // The reader failed: the job completes such a page with white rows once
    // the fault surfaces, so they are halftoned here, after the page's own,
    // as the job would halftone them.
    const std::vector<std::uint8_t> white(page.RowBytes(), kPaperWhite);
    try {
        // Goes on from the rows already fed: a reader failing after 3000 of 7016 rows leaves 4016
        // white ones. The same rasterizer takes them, so its state carries over.
        for (; rows < page.sheetHeight; ++rows) {
            CheckStop();
            rasterizer.FeedRow(white.data(), kind);
        }
    } catch (const Abandoned&) {
        throw;
    } catch (...) {
        // The reader's fault is the page's; the rows stop where they stop.
    }
}

void PagesAhead::StoreRow(std::size_t turn, Slot& slot, const RasterLine& line) {
    const HalftonedRowFormat& format = halftoning_->format;
    const std::size_t length = format.BytesOf(line);
    // Tested before the row is stored, so that a block does not outgrow its reserve: 1,048,000
    // bytes and a row of 620 pass 1,048,576, and the row starts a new block.
    if (slot.filling && slot.filling->bytes.size() + length > blockBytes_) Publish(turn, slot);
    if (!slot.filling) slot.filling = TakeBlock(turn, slot);
    Block& block = *slot.filling;
    format.Keep(line, block.bytes);
    ++block.rows;
    // The page being printed goes to the caller a batch at a time.
    if (block.rows >= kBatchRows && turn == current_) Publish(turn, slot);
}

PagesAhead::Opened& PagesAhead::Await(std::size_t turn) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Making the turn current lifts the memory limit for its page, so workers waiting on that
    // limit must look again.
    current_ = turn;
    forWorkers_.notify_all();
    // The count is tested first, as indexing the map would create a slot no worker has claimed. A
    // slot exists from the claim on, but its page is filled in only once opened is set.
    forCaller_.wait(lock, [&] { return slots_.count(turn) != 0 && slots_[turn].opened; });
    Slot& slot = slots_[turn];
    if (slot.openError) std::rethrow_exception(slot.openError);
    return slot.page;
}

// Takes all ready blocks at once and reads them outside the mutex, so the worker can go on while
// takeRow runs. The same HalftonedRow is refilled for each call, so takeRow must be done with it
// on return.
void PagesAhead::Rows(std::size_t turn, const std::function<void(const HalftonedRow&)>& takeRow) {
    HalftonedRow row;
    std::deque<std::unique_ptr<Block>> taken;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            Slot& slot = slots_[turn];
            // Blocks read before go back first: room for the worker.
            const std::size_t given = taken.size();
            for (std::unique_ptr<Block>& block : taken) {
                block->bytes.clear();
                block->rows = 0;
                spare_.push_back(std::move(block));
            }
            taken.clear();
            slot.rowBytes -= given * blockBytes_;
            if (given > 0) forWorkers_.notify_all();
            forCaller_.wait(lock, [&] { return !slot.ready.empty() || slot.finished; });
            // The fault is looked at only when no block is left, which puts it after the rows made
            // before it.
            if (slot.ready.empty()) {
                if (slot.error) std::rethrow_exception(slot.error);
                return;
            }
            taken.swap(slot.ready);
        }
        for (const std::unique_ptr<Block>& block : taken) {
            const std::uint8_t* at = block->bytes.data();
            for (std::size_t r = 0; r < block->rows; ++r) {
                at = halftoning_->format.Read(at, row);
                takeRow(row);
            }
        }
    }
}

void PagesAhead::Finish(std::size_t turn) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Zero if the page was never read, otherwise the row room its grant came with.
        heldBytes_ -= slots_[turn].rowLimit;
        slots_.erase(turn);
        // Moved on at once, so the next page has its precedence before the caller awaits it.
        current_ = turn + 1;
    }
    forWorkers_.notify_all();
}

}  // namespace inkband::host
