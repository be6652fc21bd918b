#include "previews/preview_worker.h"

#include <exception>
#include <utility>

#include "previews/page_preview.h"

namespace inkband::printer_app {
namespace {

std::string PageName(const SentPage& page) {
    return "job " + std::to_string(page.job) + ", page " + std::to_string(page.page);
}

}  // namespace

PreviewWorker::PreviewWorker(PreviewStore& store, QueueLimits limits)
    : store_(store), queue_(limits), thread_([this] { Run(); }) {}

PreviewWorker::~PreviewWorker() { Stop(); }

bool PreviewWorker::Submit(SentPage&& page) {
    if (queue_.Push(std::move(page))) return true;
    SentPage note;
    note.printer = page.printer;
    note.job = page.job;
    note.page = page.page;
    note.missing = MissingReason::QueueFull;
    queue_.Push(std::move(note));
    return false;
}

std::vector<PreviewMessage> PreviewWorker::TakeMessages() {
    std::lock_guard lock(messagesMutex_);
    return std::exchange(messages_, {});
}

void PreviewWorker::Stop() {
    stopping_ = true;
    queue_.Close();
    if (thread_.joinable()) thread_.join();
}

void PreviewWorker::Note(bool problem, std::string text) {
    std::lock_guard lock(messagesMutex_);
    // Bounded too: a log that nobody drains keeps the latest.
    if (messages_.size() >= 256) messages_.erase(messages_.begin());
    messages_.push_back({problem, std::move(text)});
}

void PreviewWorker::Run() {
    while (std::optional<SentPage> page = queue_.Pop()) {
        try {
            Render(*page);
        } catch (const std::exception& error) {
            Note(true, PageName(*page) + ": no preview: " + error.what());
            try {
                store_.Record(page->printer, page->job, MissingPage{page->page, MissingReason::Failed});
            } catch (const std::exception&) {
                // The store itself failed; the message above says so.
            }
        }
    }
}

void PreviewWorker::Render(const SentPage& page) {
    if (page.missing) {
        store_.Record(page.printer, page.job, MissingPage{page.page, *page.missing});
        return;
    }
    const PageInk ink = RenderPagePreview(page, store_.PreparePage(page.printer, page.job, page.page).string(),
                                         kPreviewLongestSide, host::kStripPixels, &stopping_);
    store_.Record(page.printer, page.job, ink);
    Note(false, PageName(page) + ": preview of " + std::to_string(ink.previewWidth) + " x " +
                    std::to_string(ink.previewHeight) + " pixels");
}

}  // namespace inkband::printer_app
