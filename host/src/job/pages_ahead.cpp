#include "job/pages_ahead.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "job/document_page.h"

namespace inkband::host {
namespace {

constexpr std::uint8_t kPaperWhite = 255;
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// The bytes of `row` between its first and last pixel that is not paper
// white, looked at eight bytes at a time.
std::pair<std::size_t, std::size_t> InkedSpan(std::span<const std::uint8_t> row, int channels) {
    constexpr std::uint64_t kWhiteWord = ~std::uint64_t{0};
    const auto whiteWordAt = [&row](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, row.data() + at, sizeof word);
        return word == kWhiteWord;
    };
    std::size_t first = 0, last = row.size();
    while (first + 8 <= last && whiteWordAt(first)) first += 8;
    while (first < last && row[first] == kPaperWhite) ++first;
    while (last >= first + 8 && whiteWordAt(last - 8)) last -= 8;
    while (last > first && row[last - 1] == kPaperWhite) --last;
    const auto pixel = static_cast<std::size_t>(channels);
    first -= first % pixel;
    last += (pixel - last % pixel) % pixel;
    return {first, last};
}

}  // namespace

int PagesAhead::WorkersFor(const DocumentJobPlan& plan, int threads, std::uint64_t limitBytes) {
    if (plan.pages.empty()) return 1;
    auto workers = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(threads, 1)), plan.pages.size());
    try {
        // Opening a page reads none of its pixels.
        const DocumentJobPlan::Page& first = plan.pages.front();
        const OpenedPage page = OpenDocumentPage(plan, *plan.inputs[first.input].document, first);
        const std::uint64_t pageBytes = page.workingBytes + std::clamp(static_cast<std::uint64_t>(page.RowBytes()) *
                                                                           static_cast<std::uint64_t>(page.sheetHeight),
                                                                       kCurrentRowBytes, kPageRowBytesAhead);
        workers = std::clamp<std::uint64_t>(limitBytes / std::max<std::uint64_t>(pageBytes, 1), 1, workers);
    } catch (...) {
        // The page's fault surfaces at its turn; one worker meets it there.
        workers = 1;
    }
    return static_cast<int>(workers);
}

PagesAhead::PagesAhead(const DocumentJobPlan& plan, int workers, std::uint64_t limitBytes,
                       const PageMemoryHook& reserveMemory)
    : plan_(plan),
      reserveMemory_(reserveMemory),
      limitBytes_(limitBytes),
      blockBytes_(std::max(kBlockBytes, static_cast<std::size_t>(std::max(plan.lineWidth, 1)) * 3)) {
    const int count = std::max(workers, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

PagesAhead::~PagesAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    forWorkers_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

bool PagesAhead::MayStart(std::size_t turn) const { return turn == current_ || heldBytes_ < limitBytes_; }

bool PagesAhead::AdmitsBlock(std::size_t turn, const Slot& slot) const {
    // The page being printed keeps only a few blocks ahead of the caller.
    const std::uint64_t room = turn == current_ ? std::min(slot.rowLimit, kCurrentRowBytes) : slot.rowLimit;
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
            turn = next_++;
            slots_[turn];
        }
        RunPage(turn, documents);
    }
}

std::uint64_t PagesAhead::RowLimitOf(const OpenedPage& page) const {
    const std::uint64_t sheetBytes = static_cast<std::uint64_t>(page.RowBytes()) * static_cast<std::uint64_t>(page.sheetHeight);
    const std::uint64_t limit = std::clamp(sheetBytes, kCurrentRowBytes, kPageRowBytesAhead);
    return (limit + blockBytes_ - 1) / blockBytes_ * blockBytes_ + blockBytes_;  // whole blocks, one partly filled
}

PageMemoryGrant PagesAhead::Reserve(std::size_t turn, const OpenedPage& page, std::uint64_t& rowLimit) {
    if (!reserveMemory_) return {};
    const std::function<bool()> abandoned = [this] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    };
    const int number = static_cast<int>(turn + 1);
    PageMemoryGrant grant = reserveMemory_(page.workingBytes + rowLimit, number, page.report.content, abandoned);
    if (grant.refusal && rowLimit > kCurrentRowBytes) {
        // Too much to read ahead with, perhaps not too much to print with.
        rowLimit = kCurrentRowBytes;
        grant = reserveMemory_(page.workingBytes + rowLimit, number, page.report.content, abandoned);
    }
    return grant;
}

void PagesAhead::RunPage(std::size_t turn, std::map<std::size_t, std::shared_ptr<Document>>& documents) {
    Slot* slot = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot = &slots_[turn];
    }
    const DocumentJobPlan::Page& planned = plan_.pages[turn];
    std::optional<OpenedPage> page;
    std::exception_ptr error;  // of opening the page, then of reading its rows
    try {
        std::shared_ptr<Document>& document = documents[planned.input];
        if (!document) document = OpenDocument(plan_.inputs[planned.input].file);
        page.emplace(OpenDocumentPage(plan_, *document, planned));
    } catch (...) {
        error = std::current_exception();
    }
    // Memory is taken in page order, so that a page ahead never takes what
    // the page before it waits for; a page ahead starts only once its reader
    // and its rows fit within the limit besides the pages in hand.
    const std::uint64_t working = page && !error ? page->workingBytes : 0;
    std::uint64_t rowLimit = page && !error ? RowLimitOf(*page) : 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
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
            grant = Reserve(turn, *page, rowLimit);
        } catch (...) {
            error = std::current_exception();
        }
    }
    bool reads = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        reads = page && !error && !grant.refusal && !stopping_;
        if (reserveTurn_ == turn) ++reserveTurn_;
        slot->opened = true;
        slot->openError = error;
        heldBytes_ -= claimedRows - rowLimit;  // what a smaller grant gave back
        slot->rowLimit = reads ? rowLimit : 0;
        if (page) {
            slot->page.report = page->report;
            slot->page.sheetWidth = page->sheetWidth;
            slot->page.sheetHeight = page->sheetHeight;
            slot->page.grey = page->grey;
        }
        slot->page.grant = std::move(grant);
        if (!reads) heldBytes_ -= working + rowLimit;
        slot->finished = !reads;
    }
    forWorkers_.notify_all();  // the next page's turn to ask for memory
    forCaller_.notify_all();
    if (!reads) return;
    try {
        ProduceSheetRows(*page, [&](std::span<const std::uint8_t> row) { StoreRow(turn, *slot, row); });
    } catch (const Abandoned&) {
    } catch (...) {
        error = std::current_exception();
    }
    page.reset();  // the reader's memory, before it is counted as given back
    Publish(turn, *slot);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        heldBytes_ -= working;
        if (slot->filling) {  // empty, or abandoned: nobody reads it
            slot->rowBytes -= blockBytes_;
            slot->filling.reset();
        }
        slot->error = error;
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
        block->bytes.reserve(blockBytes_);
    } else {
        block = std::move(spare_.back());
        spare_.pop_back();
    }
    slot.rowBytes += blockBytes_;
    return block;
}

void PagesAhead::Publish(std::size_t turn, Slot& slot) {
    if (!slot.filling || slot.filling->rows.empty()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.ready.push_back(std::move(slot.filling));
        if (turn != current_) return;
    }
    forCaller_.notify_all();
}

void PagesAhead::StoreRow(std::size_t turn, Slot& slot, std::span<const std::uint8_t> row) {
    const auto [first, last] = InkedSpan(row, slot.page.grey ? 1 : 3);
    const std::size_t length = last - first;
    if (slot.filling && slot.filling->bytes.size() + length > blockBytes_) Publish(turn, slot);
    if (!slot.filling) slot.filling = TakeBlock(turn, slot);
    Block& block = *slot.filling;
    block.rows.push_back({block.bytes.size(), first, length});
    block.bytes.insert(block.bytes.end(), row.begin() + static_cast<std::ptrdiff_t>(first),
                       row.begin() + static_cast<std::ptrdiff_t>(last));
    // The page being printed goes to the caller a batch at a time.
    if (block.rows.size() >= kBatchRows && turn == current_) Publish(turn, slot);
}

PagesAhead::Opened& PagesAhead::Await(std::size_t turn) {
    std::unique_lock<std::mutex> lock(mutex_);
    current_ = turn;
    forWorkers_.notify_all();
    forCaller_.wait(lock, [&] { return slots_.count(turn) != 0 && slots_[turn].opened; });
    Slot& slot = slots_[turn];
    if (slot.openError) std::rethrow_exception(slot.openError);
    return slot.page;
}

void PagesAhead::Rows(std::size_t turn, const std::function<void(std::span<const std::uint8_t>)>& takeRow) {
    std::vector<std::uint8_t> sheetRow;
    std::size_t dirtyFrom = 0, dirtyTo = 0;  // the part of sheetRow not white
    std::deque<std::unique_ptr<Block>> taken;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            Slot& slot = slots_[turn];
            // Blocks read before go back first: room for the worker.
            const std::size_t given = taken.size();
            for (std::unique_ptr<Block>& block : taken) {
                block->bytes.clear();
                block->rows.clear();
                spare_.push_back(std::move(block));
            }
            taken.clear();
            slot.rowBytes -= given * blockBytes_;
            if (given > 0) forWorkers_.notify_all();
            forCaller_.wait(lock, [&] { return !slot.ready.empty() || slot.finished; });
            if (slot.ready.empty()) {
                if (slot.error) std::rethrow_exception(slot.error);
                return;
            }
            taken.swap(slot.ready);
            if (sheetRow.empty()) {
                sheetRow.assign(static_cast<std::size_t>(slot.page.sheetWidth) * (slot.page.grey ? 1u : 3u),
                                kPaperWhite);
            }
        }
        for (const std::unique_ptr<Block>& block : taken) {
            for (const Block::Row& row : block->rows) {
                std::fill(sheetRow.begin() + static_cast<std::ptrdiff_t>(dirtyFrom),
                          sheetRow.begin() + static_cast<std::ptrdiff_t>(dirtyTo), kPaperWhite);
                std::copy_n(block->bytes.begin() + static_cast<std::ptrdiff_t>(row.offset), row.length,
                            sheetRow.begin() + static_cast<std::ptrdiff_t>(row.start));
                dirtyFrom = row.start;
                dirtyTo = row.start + row.length;
                takeRow(sheetRow);
            }
        }
    }
}

void PagesAhead::Finish(std::size_t turn) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        heldBytes_ -= slots_[turn].rowLimit;
        slots_.erase(turn);
        current_ = turn + 1;
    }
    forWorkers_.notify_all();
}

}  // namespace inkband::host
