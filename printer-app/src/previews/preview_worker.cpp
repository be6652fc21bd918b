#include "previews/preview_worker.h"

#include <chrono>
#include <exception>
#include <utility>

#include "previews/page_preview.h"
#include "server_memory.h"

namespace inkband::printer_app {
namespace {

constexpr std::chrono::seconds kStopCounting{3};

std::string PageName(const SentPage& page) {
    return "job " + std::to_string(page.job) + ", page " + std::to_string(page.page);
}

}  // namespace

PreviewWorker::PreviewWorker(PreviewStore* store, InkLedger& ledger, QueueLimits limits)
    : store_(store), ledger_(ledger), queue_(limits), thread_([this] { Run(); }) {}

PreviewWorker::~PreviewWorker() { Stop(); }

bool PreviewWorker::Submit(SentPage&& page) {
    if (queue_.Push(std::move(page))) return true;
    if (page.jobEnded) {  // closed: the server is stopping
        ledger_.JobEnded(page.printer, page.job, page.repeats);
        return true;
    }
    if (page.missing) return false;
    if (store_ != nullptr) {
        SentPage note;
        note.printer = page.printer;
        note.job = page.job;
        note.page = page.page;
        note.missing = MissingReason::QueueFull;
        queue_.Push(std::move(note));
    }
    try {
        Count(page, MeasurePageInk(page));
    } catch (const std::exception& error) {
        Note(true, PageName(page) + ": its ink is not counted: " + error.what());
    }
    return false;
}

std::vector<PreviewMessage> PreviewWorker::TakeMessages() {
    std::lock_guard lock(messagesMutex_);
    return std::exchange(messages_, {});
}

void PreviewWorker::Stop() {
    stopping_ = true;
    const std::deque<SentPage> waiting = queue_.Close();
    if (thread_.joinable()) thread_.join();
    // The server's exit waits for this, so it is bounded: what is left
    // after a few seconds goes uncounted.
    const auto deadline = std::chrono::steady_clock::now() + kStopCounting;
    for (const SentPage& page : waiting) {
        if (!page.jobEnded && std::chrono::steady_clock::now() > deadline) continue;
        try {
            if (page.jobEnded) {
                ledger_.JobEnded(page.printer, page.job, page.repeats);
            } else if (!page.missing) {
                Count(page, MeasurePageInk(page));
            }
        } catch (const std::exception&) {
            // The server is stopping; nobody reads its messages any more.
        }
    }
}

void PreviewWorker::Note(bool problem, std::string text) {
    std::lock_guard lock(messagesMutex_);
    // Bounded too: a log that nobody drains keeps the latest.
    if (messages_.size() >= 256) messages_.erase(messages_.begin());
    messages_.push_back({problem, std::move(text)});
}

void PreviewWorker::Count(const SentPage& page, const PageInk& ink) {
    ledger_.PagePrinted(page.printer, page.job, PageInkUse(ink.coverage, ink.dpi));
}

void PreviewWorker::Run() {
    while (std::optional<SentPage> page = queue_.Pop()) {
        // A job's previews are all drawn once its end comes through: what
        // drawing them freed goes back to the system, as the job's own did.
        if (page->jobEnded) ReturnFreedMemory();
        try {
            Handle(*page);
        } catch (const std::exception& error) {
            Note(true, PageName(*page) + ": no preview: " + error.what());
            try {
                if (store_ != nullptr) store_->Record(page->printer, page->job, MissingPage{page->page, MissingReason::Failed});
            } catch (const std::exception&) {
                // The store itself failed; the message above says so.
            }
        }
    }
}

void PreviewWorker::Handle(const SentPage& page) {
    if (page.jobEnded) {
        ledger_.JobEnded(page.printer, page.job, page.repeats);
        return;
    }
    if (page.missing) {
        if (store_ != nullptr) store_->Record(page.printer, page.job, MissingPage{page.page, *page.missing});
        return;
    }
    if (store_ == nullptr) {
        Count(page, MeasurePageInk(page));
        return;
    }
    PageInk ink;
    try {
        ink = RenderPagePreview(page, store_->PreparePage(page.printer, page.job, page.page).string(),
                                kPreviewLongestSide, host::kStripPixels, &stopping_);
    } catch (const std::exception&) {
        // The page printed all the same: its ink counts, preview or not
        // (a measure that fails as well says why instead).
        Count(page, MeasurePageInk(page));
        if (stopping_) return;
        throw;
    }
    store_->Record(page.printer, page.job, ink);
    Count(page, ink);
    Note(false, PageName(page) + ": preview of " + std::to_string(ink.previewWidth) + " x " +
                    std::to_string(ink.previewHeight) + " pixels");
}

}  // namespace inkband::printer_app
