// The thread that turns sent pages into previews and figures in the store,
// one page at a time, after the page has gone to the printer, and counts
// every page's ink in the ink levels (supplies/ink_ledger.h). Nothing it
// does reaches a job: a page that cannot be rendered is noted in the job's
// record and in a message for the server's log, and printing goes on.
//
// The ink levels need every page, so a page the previews skip is still
// measured: with previews off the thread measures without rendering; a page
// that finds the queue full is measured on the job's thread (holding up
// that job for the time it takes, about as long as its preview would, and
// the page's decoded planes meanwhile); a page whose render fails is
// measured alone; and the pages waiting when the server stops are measured,
// not rendered, for 3 seconds at most, before the thread ends.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "previews/preview_queue.h"
#include "previews/preview_store.h"
#include "supplies/ink_ledger.h"

namespace inkband::printer_app {

struct PreviewMessage {
    bool problem = false;  // a preview that could not be made, rather than one that was
    std::string text;      // "job 5, page 2: ..."
};

class PreviewWorker {
public:
    // `store` null: previews are off, pages are measured for `ledger` only.
    PreviewWorker(PreviewStore* store, InkLedger& ledger, QueueLimits limits);
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Never waits for the renderer: false when the queue is full (the page
    // is then noted as skipped in the job's record, and the caller logs it;
    // its ink is measured here, on the caller's thread).
    bool Submit(SentPage&& page);

    // What happened since the last call, for the server's log.
    std::vector<PreviewMessage> TakeMessages();

    // Ends the thread: the page being rendered stops at its next row, and it
    // and the pages still waiting are measured for the ink levels only.
    void Stop();

private:
    void Run();
    void Handle(const SentPage& page);
    void Count(const SentPage& page, const PageInk& ink);
    void Note(bool problem, std::string text);

    PreviewStore* store_;
    InkLedger& ledger_;
    PreviewQueue queue_;
    std::mutex messagesMutex_;
    std::vector<PreviewMessage> messages_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace inkband::printer_app
