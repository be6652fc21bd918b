// The pages of a document job read and rendered ahead on worker threads,
// while the caller's thread halftones and prints the page before them. Each
// worker opens the job's files again for itself: a reader's objects (a
// poppler document, a libjpeg decoder) are never shared between threads.
// A page's rows are the same bytes whichever thread made them, so the
// stream is the one thread's stream.
//
// Memory: every page in hand holds its reader's working memory while it is
// read, and room for its rows made ahead of the caller (the whole page, up to
// kPageRowBytesAhead), kept trimmed of the paper white at their ends in
// blocks of 1 MiB. A page ahead starts only when both fit within the job's
// limit besides the pages in hand, in page order; its memory grant asks for
// the same. The page the caller prints is never held up by pages after it.
//
// Stopping: destroying the PagesAhead (a job stopped, failed or done) makes
// every worker give up at its next row and joins them, so it waits at most
// for the render in progress (a PDF strip) of each worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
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

    // The workers worth starting for the plan with `threads`: no more than
    // its pages, nor than pages like its first one fit in `limitBytes` (each
    // worker's allocations stay with it while it lives, so more of them cost
    // memory even when they wait).
    static int WorkersFor(const DocumentJobPlan& plan, int threads, std::uint64_t limitBytes);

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
    // Rows are kept in blocks of the job's own, reused from page to page and
    // never handed back to the allocator before the job ends: the memory
    // rows take is what the accounting says, whichever thread made them.
    struct Block {
        struct Row {
            std::size_t offset = 0;  // in bytes
            std::size_t start = 0;   // in the sheet row: the white before it
            std::size_t length = 0;
        };
        std::vector<std::uint8_t> bytes;  // reserved to blockBytes_
        std::vector<Row> rows;
    };
    struct Slot {
        bool opened = false;
        bool finished = false;
        std::exception_ptr openError;  // opening it or asking its memory threw
        std::exception_ptr error;      // reading its rows threw
        Opened page;
        std::uint64_t rowLimit = 0;  // the most its blocks may take, counted in heldBytes_ until it is done
        std::uint64_t rowBytes = 0;                 // its blocks, the one being filled too
        std::deque<std::unique_ptr<Block>> ready;   // filled, for the caller
        std::unique_ptr<Block> filling;             // its worker's alone
    };
    struct Abandoned {};

    void Work();
    void RunPage(std::size_t turn, std::map<std::size_t, std::shared_ptr<Document>>& documents);
    PageMemoryGrant Reserve(std::size_t turn, const OpenedPage& page, std::uint64_t& rowLimit);
    void StoreRow(std::size_t turn, Slot& slot, std::span<const std::uint8_t> row);
    // Hands the block being filled to the caller.
    void Publish(std::size_t turn, Slot& slot);
    // A block for `slot`, once its limits admit one.
    std::unique_ptr<Block> TakeBlock(std::size_t turn, Slot& slot);
    bool MayStart(std::size_t turn) const;
    bool AdmitsBlock(std::size_t turn, const Slot& slot) const;
    // The room a page's rows may take while ahead: the page, up to
    // kPageRowBytesAhead, in whole blocks.
    std::uint64_t RowLimitOf(const OpenedPage& page) const;

    const DocumentJobPlan& plan_;
    const PageMemoryHook& reserveMemory_;
    const std::uint64_t limitBytes_;

    std::mutex mutex_;
    std::condition_variable forCaller_;   // a page opened, a batch of rows made, a page finished
    std::condition_variable forWorkers_;  // a turn, memory or room for rows came free, or the job stops
    bool stopping_ = false;
    std::size_t next_ = 0;          // the next turn a worker takes
    std::atomic<std::size_t> current_{0};  // the turn the caller prints; read by workers between rows
    std::size_t reserveTurn_ = 0;   // the turn whose memory is asked next: in page order
    std::uint64_t heldBytes_ = 0;   // readers' working memory and the rows' room, of every page in hand
    std::map<std::size_t, Slot> slots_;
    std::size_t blockBytes_ = 0;                 // a block's room: 1 MiB, or the widest row
    std::vector<std::unique_ptr<Block>> spare_;  // blocks given back
    std::vector<std::thread> workers_;  // last: started once the rest is set up
};

}  // namespace inkband::host
