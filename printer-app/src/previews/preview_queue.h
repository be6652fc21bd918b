// The pages waiting for their previews: a bounded queue between the threads
// that print (which never wait on it) and the one that renders. A page that
// does not fit is refused at once, and the printer goes on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "inkband/print_settings.h"
#include "previews/job_ink.h"

namespace inkband::printer_app {

// One page as it was sent, or a note: with `missing` set, that a page of
// the job gets no preview; with `jobEnded`, that the job has ended, having
// sent its pages `repeats` times more (copies), after every page before it.
struct SentPage {
    int printer = 0;
    int job = 0;
    int page = 0;  // from 1
    int width = 0;  // the page's pixels, as printed
    int height = 0;
    int dpi = 0;
    host::ModeCodes codes;
    std::vector<std::uint8_t> stream;  // the page's bytes, page header to form feed
    std::optional<MissingReason> missing;
    bool jobEnded = false;
    double repeats = 0;

    bool note() const { return missing.has_value() || jobEnded; }
};

struct QueueLimits {
    // A text page's stream is well under 1 MB: room for a few jobs' pages
    // while the renderer is behind, so that they are not measured on their
    // jobs' threads instead.
    std::size_t pages = 32;
    // The streams waiting together: outside memory-limit, so kept small
    // enough for the server's envelope (memory_budget.h), yet room for a
    // dense A4 page at 600 dpi (about 50 MB in fine-h).
    std::size_t streamBytes = std::size_t{64} << 20;
    // One page's stream as a job copies it: a page beyond this gets no
    // preview and is not counted. Larger than the queue, so that a dense
    // page of many planes is still measured, on its job's thread.
    std::size_t pageStreamBytes = std::size_t{256} << 20;
};

class PreviewQueue {
public:
    explicit PreviewQueue(QueueLimits limits) : limits_(limits) {}

    // Queues a page unless that would pass either limit; a note always goes
    // in. Returns false, leaving `page` as it was, when refused or closed.
    bool Push(SentPage&& page);
    // Waits for the next page; nullopt once closed.
    std::optional<SentPage> Pop();
    // Closes the queue and hands over what was still waiting.
    std::deque<SentPage> Close();

private:
    QueueLimits limits_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<SentPage> pages_;
    std::size_t queuedPages_ = 0;  // notes are not counted
    std::size_t queuedBytes_ = 0;
    bool closed_ = false;
};

}  // namespace inkband::printer_app
