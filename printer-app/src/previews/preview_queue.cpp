/*
 * Moves pages between threads under one mutex, with counts that Push adds to and Pop takes from,
 * notes excluded.
 */
#include "previews/preview_queue.h"

#include <utility>

namespace inkband::printer_app {

bool PreviewQueue::Push(SentPage&& page) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        if (!page.note()) {
            // queuedBytes_ never passes the limit, so the subtraction cannot wrap: with 60 of 64
            // MB queued, a 5 MB page is refused.
            if (queuedPages_ + 1 > limits_.pages || page.stream.size() > limits_.streamBytes - queuedBytes_) {
                return false;
            }
            ++queuedPages_;
            queuedBytes_ += page.stream.size();
        }
        pages_.push_back(std::move(page));
    }
    ready_.notify_one();
    return true;
}

std::optional<SentPage> PreviewQueue::Pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !pages_.empty(); });
    // Closing wins over waiting pages: those go to Close's caller, not to Pop.
    if (closed_) return std::nullopt;
    SentPage page = std::move(pages_.front());
    pages_.pop_front();
    if (!page.note()) {
        --queuedPages_;
        queuedBytes_ -= page.stream.size();
    }
    return page;
}

std::deque<SentPage> PreviewQueue::Close() {
    std::deque<SentPage> waiting;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        waiting.swap(pages_);
        queuedPages_ = 0;
        queuedBytes_ = 0;
    }
    ready_.notify_all();
    return waiting;
}

}  // namespace inkband::printer_app
