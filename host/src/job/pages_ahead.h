// The pages of a document job read and rendered ahead on worker threads,
// while the caller's thread halftones and prints the page before them. Each
// worker opens the job's files again for itself: a reader's objects (a
// poppler document, a libjpeg decoder) are never shared between threads.
// A page's rows are the same bytes whichever thread made them, so the
// stream is the one thread's stream.
//
// Memory: every page in hand holds its reader's working memory and the rows
// made ahead of the caller, kept trimmed of the paper white at their ends.
// A worker starts a page ahead only while all pages in hand hold less than
// the job's limit, and stops making rows ahead when they would exceed it;
// a page's rows ahead are also bounded by what its memory grant asked for.
// The page the caller prints is never held up by pages after it.
//
// Stopping: destroying the PagesAhead (a job stopped, failed or done) makes
// every worker give up at its next row and joins them, so it waits at most
// for the render in progress (a PDF strip) of each worker.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "inkband/document_job.h"

namespace inkband::host {

struct OpenedPage;

class PagesAhead {
public:
    // What the caller needs of a page before its first row.
    struct Opened {
        DocumentPageReport report;
        int sheetWidth = 0;
        int sheetHeight = 0;
        bool grey = false;
        PageMemoryGrant grant;
    };

    // The rows of one page the caller prints, made ahead of it.
    static constexpr std::uint64_t kCurrentRowBytes = std::uint64_t{4} << 20;
    // Rows handed to the caller at a time (fewer at a page's end): one
    // wake-up per batch, not per row.
    static constexpr std::size_t kBatchRows = 32;
    // The most rows of one page further ahead, trimmed.
    static constexpr std::uint64_t kPageRowBytesAhead = std::uint64_t{64} << 20;

    // Starts `workers` (at least one) on the plan's pages, in order. The
    // plan and the hook must outlive this.
    PagesAhead(const DocumentJobPlan& plan, int workers, std::uint64_t limitBytes, const PageMemoryHook& reserveMemory);
    // Stops the workers and joins them.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // Page `turn` of plan.pages, opened and its memory granted (or refused):
    // waits for it, and rethrows what opening it threw. Turns are taken in
    // order, from 0, each once.
    Opened& Await(std::size_t turn);
    // Its rows, from the top, into `takeRow`, as they are made; rethrows
    // what reading the page threw after the rows read before it.
    void Rows(std::size_t turn, const std::function<void(std::span<const std::uint8_t>)>& takeRow);
    // The page's turn is over: its memory is given back.
    void Finish(std::size_t turn);

private:
    struct StoredRow {
        std::size_t start = 0;  // bytes of white before the kept part
        std::vector<std::uint8_t> kept;
    };
    struct Slot {
        bool opened = false;
        bool finished = false;
        std::exception_ptr openError;  // opening it or asking its memory threw
        std::exception_ptr error;      // reading its rows threw
        Opened page;
        std::uint64_t rowLimit = kCurrentRowBytes;  // the most rows it may hold
        std::uint64_t rowBytes = 0;                 // rows it holds
        bool full = false;                          // its worker waits for room
        std::deque<StoredRow> rows;
    };
    struct Abandoned {};

    void Work();
    void RunPage(std::size_t turn, std::map<std::size_t, std::shared_ptr<Document>>& documents);
    PageMemoryGrant Reserve(std::size_t turn, const OpenedPage& page, std::uint64_t& rowLimit);
    void StoreRow(std::size_t turn, Slot& slot, std::span<const std::uint8_t> row);
    bool MayStart(std::size_t turn) const;
    bool Admits(std::size_t turn, const Slot& slot, std::uint64_t bytes) const;

    const DocumentJobPlan& plan_;
    const PageMemoryHook& reserveMemory_;
    const std::uint64_t limitBytes_;
    std::function<bool()> abandoned_;

    std::mutex mutex_;
    std::condition_variable forCaller_;   // a page opened, a batch of rows made, a page finished
    std::condition_variable forWorkers_;  // a turn, memory or room for rows came free, or the job stops
    bool stopping_ = false;
    std::size_t next_ = 0;          // the next turn a worker takes
    std::size_t current_ = 0;       // the turn the caller prints
    std::size_t reserveTurn_ = 0;   // the turn whose memory is asked next: in page order
    std::uint64_t heldBytes_ = 0;   // readers' working memory and rows, of every page in hand
    std::map<std::size_t, Slot> slots_;
    std::vector<std::thread> workers_;  // last: started once the rest is set up
};

}  // namespace inkband::host
