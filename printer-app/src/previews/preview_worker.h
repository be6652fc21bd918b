// The thread that turns sent pages into previews and figures in the store,
// one page at a time, after the page has gone to the printer. Nothing it
// does reaches a job: a page that cannot be rendered is noted in the job's
// record and in a message for the server's log, and printing goes on.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "previews/preview_queue.h"
#include "previews/preview_store.h"

namespace inkband::printer_app {

struct PreviewMessage {
    bool problem = false;  // a preview that could not be made, rather than one that was
    std::string text;      // "job 5, page 2: ..."
};

class PreviewWorker {
public:
    PreviewWorker(PreviewStore& store, QueueLimits limits);
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Never waits: false when the queue is full (the page is then noted as
    // skipped in the job's record, and the caller logs it).
    bool Submit(SentPage&& page);

    // What happened since the last call, for the server's log.
    std::vector<PreviewMessage> TakeMessages();

    // Drops the pages still waiting and ends the thread; the page being
    // rendered stops at its next row.
    void Stop();

private:
    void Run();
    void Render(const SentPage& page);
    void Note(bool problem, std::string text);

    PreviewStore& store_;
    PreviewQueue queue_;
    std::mutex messagesMutex_;
    std::vector<PreviewMessage> messages_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace inkband::printer_app
