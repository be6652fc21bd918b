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

// One page as it was sent, or (with `missing` set) a note that a page of the
// job gets no preview.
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
};

struct QueueLimits {
    std::size_t pages = 8;
    std::size_t streamBytes = std::size_t{256} << 20;
};

class PreviewQueue {
public:
    explicit PreviewQueue(QueueLimits limits) : limits_(limits) {}

    // Queues a page unless that would pass either limit; a note always goes
    // in. Returns false, leaving `page` as it was, when refused or closed.
    bool Push(SentPage&& page);
    // Waits for the next page; nullopt once closed (pages still waiting are dropped).
    std::optional<SentPage> Pop();
    void Close();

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
