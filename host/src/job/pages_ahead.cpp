#include "job/pages_ahead.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "job/document_page.h"

namespace inkband::host {
namespace {

constexpr std::uint8_t kPaperWhite = 255;
// A stored row's bookkeeping besides its bytes: the vector and the deque's entry.
constexpr std::uint64_t kStoredRowOverhead = 64;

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

PagesAhead::PagesAhead(const DocumentJobPlan& plan, int workers, std::uint64_t limitBytes,
                       const PageMemoryHook& reserveMemory)
    : plan_(plan), reserveMemory_(reserveMemory), limitBytes_(limitBytes) {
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

bool PagesAhead::Admits(std::size_t turn, const Slot& slot, std::uint64_t bytes) const {
    if (slot.rowBytes + bytes > (turn == current_ ? kCurrentRowBytes : slot.rowLimit)) return slot.rows.empty();
    return turn == current_ || heldBytes_ + bytes <= limitBytes_;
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

PageMemoryGrant PagesAhead::Reserve(std::size_t turn, const OpenedPage& page, std::uint64_t& rowLimit) {
    if (!reserveMemory_) return {};
    const std::function<bool()> abandoned = [this] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stopping_;
    };
    const int number = static_cast<int>(turn + 1);
    const std::uint64_t sheetBytes = static_cast<std::uint64_t>(page.RowBytes()) * static_cast<std::uint64_t>(page.sheetHeight);
    rowLimit = std::max(kCurrentRowBytes, std::min(sheetBytes, kPageRowBytesAhead));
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
    // Memory is asked in page order, so that a page ahead never takes what
    // the page before it waits for.
    {
        std::unique_lock<std::mutex> lock(mutex_);
        forWorkers_.wait(lock, [&] { return stopping_ || reserveTurn_ == turn; });
    }
    PageMemoryGrant grant;
    std::uint64_t rowLimit = kCurrentRowBytes;
    if (page && !error) {
        try {
            grant = Reserve(turn, *page, rowLimit);
        } catch (...) {
            error = std::current_exception();
        }
    }
    const bool reads = page && !error && !grant.refusal;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (reserveTurn_ == turn) ++reserveTurn_;
        slot->opened = true;
        slot->openError = error;
        slot->rowLimit = rowLimit;
        if (page) {
            slot->page.report = page->report;
            slot->page.sheetWidth = page->sheetWidth;
            slot->page.sheetHeight = page->sheetHeight;
            slot->page.grey = page->grey;
        }
        slot->page.grant = std::move(grant);
        if (reads) heldBytes_ += page->workingBytes;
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
    const std::uint64_t working = page->workingBytes;
    page.reset();  // the reader's memory, before it is counted as given back
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        heldBytes_ -= working;
        slot->error = error;
        slot->finished = true;
    }
    forWorkers_.notify_all();
    forCaller_.notify_all();
}

void PagesAhead::StoreRow(std::size_t turn, Slot& slot, std::span<const std::uint8_t> row) {
    const auto [first, last] = InkedSpan(row, slot.page.grey ? 1 : 3);
    StoredRow stored;
    stored.start = first;
    stored.kept.assign(row.begin() + static_cast<std::ptrdiff_t>(first), row.begin() + static_cast<std::ptrdiff_t>(last));
    const std::uint64_t bytes = stored.kept.size() + kStoredRowOverhead;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stopping_ && !Admits(turn, slot, bytes)) {
            // The caller may be waiting for a batch this page cannot fill.
            slot.full = true;
            forCaller_.notify_all();
            forWorkers_.wait(lock, [&] { return stopping_ || Admits(turn, slot, bytes); });
            slot.full = false;
        }
        if (stopping_) throw Abandoned{};
        slot.rows.push_back(std::move(stored));
        slot.rowBytes += bytes;
        heldBytes_ += bytes;
        if (turn != current_ || slot.rows.size() < kBatchRows) return;
    }
    forCaller_.notify_all();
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
    Slot* slot = nullptr;
    std::vector<std::uint8_t> sheetRow;
    std::size_t dirtyFrom = 0, dirtyTo = 0;  // the part of sheetRow not white
    std::deque<StoredRow> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            slot = &slots_[turn];
            forCaller_.wait(lock, [&] {
                return slot->rows.size() >= kBatchRows || (slot->full && !slot->rows.empty()) || slot->finished;
            });
            if (slot->rows.empty()) {
                if (slot->error) std::rethrow_exception(slot->error);
                return;
            }
            batch.swap(slot->rows);
            heldBytes_ -= slot->rowBytes;
            slot->rowBytes = 0;
            if (sheetRow.empty()) {
                sheetRow.assign(static_cast<std::size_t>(slot->page.sheetWidth) * (slot->page.grey ? 1u : 3u),
                                kPaperWhite);
            }
        }
        forWorkers_.notify_all();
        for (const StoredRow& row : batch) {
            std::fill(sheetRow.begin() + static_cast<std::ptrdiff_t>(dirtyFrom),
                      sheetRow.begin() + static_cast<std::ptrdiff_t>(dirtyTo), kPaperWhite);
            std::copy(row.kept.begin(), row.kept.end(), sheetRow.begin() + static_cast<std::ptrdiff_t>(row.start));
            dirtyFrom = row.start;
            dirtyTo = row.start + row.kept.size();
            takeRow(sheetRow);
        }
        batch.clear();
    }
}

void PagesAhead::Finish(std::size_t turn) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        slots_.erase(turn);
        current_ = turn + 1;
    }
    forWorkers_.notify_all();
}

}  // namespace inkband::host
