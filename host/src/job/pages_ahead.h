// The pages of a document job read, rendered and halftoned ahead on worker
// threads, while the caller's thread hands the rows of the page before them
// to the module. Each worker opens the job's files again for itself: a
// reader's objects (a poppler document, a libjpeg decoder) are never shared
// between threads. Every page's error diffusion starts afresh, so a page
// halftoned on any thread is the same bytes as one halftoned in its turn,
// and the stream is the one thread's stream.
//
// Memory: every page in hand holds its reader's and its halftoner's working
// memory while it is made, and room for its halftoned rows kept ahead of the
// caller: its plane lines at their fullest (every line inked end to end: an
// A4 page at 600 dpi in one 1-bit plane is about 4.4 MB), up to
// kPageRowBytesAhead, in blocks of 1 MiB; rows are kept cut to their inked
// bytes, so a page of text fills a block or two. A page ahead starts only
// when both fit within the job's limit besides the pages in hand, in page
// order; its memory grant asks for the same. The page the caller prints is
// never held up by pages after it. A dry run (no halftoning) reads its rows
// and drops them: its pages claim their readers' working memory alone.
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
#include <thread>
#include <vector>

#include "inkband/document_job.h"
#include "print/halftoned_row.h"
#include "print/ink_model.h"

namespace inkband::host {

struct OpenedPage;

class PagesAhead {
public:
    // How the pages are halftoned ahead: with the job's print mode, ink
    // tables and dither, as its print job would halftone them.
    struct Halftoning {
        // Throws HostError (kExitBadMode) for a mode without layout.
        explicit Halftoning(const PrintSettings& settings);
        // A page's halftoner's own memory, `width` pixels wide: one row's
        // channel amounts, each plane's levels and packed line, and each
        // group of four planes' carried error and levels in 32-bit lanes.
        std::uint64_t WorkingBytes(int width) const;

        ModeDescription mode;
        Separator separator;
        DitherKind dither;
        HalftonedRowFormat format;
    };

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
    // The most room for one page's halftoned rows further ahead.
    static constexpr std::uint64_t kPageRowBytesAhead = std::uint64_t{64} << 20;

    // The workers worth starting for the plan with `threads`: no more than
    // its pages, nor than pages like its first one fit in `limitBytes` (each
    // worker's allocations stay with it while it lives, so more of them cost
    // memory even when they wait).
    static int WorkersFor(const DocumentJobPlan& plan, const Halftoning* halftoning, int threads,
                          std::uint64_t limitBytes);

    // Starts `workers` (at least one) on the plan's pages, in order,
    // halftoning them with `halftoning`, or, with none (a dry run), reading
    // their rows and dropping them. The plan, the halftoning and the hook
    // must outlive this.
    PagesAhead(const DocumentJobPlan& plan, const Halftoning* halftoning, int workers, std::uint64_t limitBytes,
               const PageMemoryHook& reserveMemory);
    // Stops the workers and joins them.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // Page `turn` of plan.pages, opened and its memory granted (or refused):
    // waits for it, and rethrows what opening it threw. Turns are taken in
    // order, from 0, each once.
    Opened& Await(std::size_t turn);
    // Its halftoned rows, from the top, into `takeRow`, as they are made
    // (none in a dry run); rethrows what reading the page threw after the
    // rows read before it and, as the job completes a page whose reader
    // failed, white rows to the sheet's end, the diffusion carried on.
    void Rows(std::size_t turn, const std::function<void(const HalftonedRow&)>& takeRow);
    // The page's turn is over: its memory is given back.
    void Finish(std::size_t turn);

private:
    // Rows are kept in blocks of the job's own, reused from page to page and
    // never handed back to the allocator before the job ends: the memory
    // rows take is what the accounting says, whichever thread made them.
    struct Block {
        std::vector<std::uint8_t> bytes;  // rows in the halftoning's format, reserved to blockBytes_
        std::size_t rows = 0;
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
    PageMemoryGrant Reserve(std::size_t turn, const OpenedPage& page, std::uint64_t working, std::uint64_t& rowLimit);
    // Reads the page's rows and halftones them into the slot's blocks;
    // `error`: what reading them threw.
    void MakeRows(std::size_t turn, Slot& slot, OpenedPage& page, std::exception_ptr& error);
    void StoreRow(std::size_t turn, Slot& slot, const RasterLine& line);
    // Throws Abandoned once the job stops.
    void CheckStop() const;
    // Hands the block being filled to the caller.
    void Publish(std::size_t turn, Slot& slot);
    // A block for `slot`, once its limits admit one.
    std::unique_ptr<Block> TakeBlock(std::size_t turn, Slot& slot);
    bool MayStart(std::size_t turn) const;
    bool AdmitsBlock(std::size_t turn, const Slot& slot) const;
    // The room a page's rows may take while ahead: the page's rows at their
    // fullest, up to kPageRowBytesAhead, in whole blocks; none in a dry run.
    std::uint64_t RowLimitOf(const OpenedPage& page) const;
    // Its reader's and its halftoner's working memory.
    std::uint64_t WorkingBytesOf(const OpenedPage& page) const;

    const DocumentJobPlan& plan_;
    const Halftoning* const halftoning_;
    const PageMemoryHook& reserveMemory_;
    const std::uint64_t limitBytes_;

    std::mutex mutex_;
    std::condition_variable forCaller_;   // a page opened, a batch of rows made, a page finished
    std::condition_variable forWorkers_;  // a turn, memory or room for rows came free, or the job stops
    std::atomic<bool> stopping_{false};  // set under mutex_; read by workers between rows
    std::size_t next_ = 0;          // the next turn a worker takes
    std::atomic<std::size_t> current_{0};  // the turn the caller prints; read by workers between rows
    std::size_t reserveTurn_ = 0;   // the turn whose memory is asked next: in page order
    std::uint64_t heldBytes_ = 0;   // readers' working memory and the rows' room, of every page in hand
    std::map<std::size_t, Slot> slots_;
    std::size_t blockBytes_ = 0;                 // a block's room: 1 MiB, or the widest row at its fullest
    std::vector<std::unique_ptr<Block>> spare_;  // blocks given back
    std::vector<std::thread> workers_;  // last: started once the rest is set up
};

}  // namespace inkband::host
