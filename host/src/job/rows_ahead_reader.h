// A page's rows decoded on a thread of their own, ahead of the caller, into
// a bounded ring of rows. An image's decoder (zlib's inflate for a PNG, the
// Huffman decoding of a JPEG) is one serial chain per page, as long as the
// page's halftoning on the pool or longer: on the caller's thread the two
// add up, side by side the page takes as long as the slower of them.
//
// Any reader that delivers rows in order can be wrapped. Nothing is decoded
// before the first row is asked for (a page waiting for its memory decodes
// nothing); that row is decoded on the caller's thread, with the buffers a
// decoder allocates as it starts; the thread then decodes the rest, a row at
// a time, so that a fault comes at the row the unwrapped reader would have
// raised it at, after the same rows. The rows are the reader's own bytes,
// whichever thread decoded them.
//
// Stopping: destroying the wrapper makes the thread give up before its next
// row and joins it, waiting at most for the row in progress. (A decoder that
// needs the whole image first, an interlaced PNG, decodes it with the first
// row, which is read on the caller's thread.)
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "inkband/readers/page_reader.h"

namespace inkband::host {

class RowsAheadReader final : public PageReader {
public:
    // The ring's rows: two of the rasterizer's batches of 32, so that the
    // thread goes on while the caller hands a batch over or waits for the
    // pool (more rows made no difference to the A4 photo at 600 dpi), and
    // no more than kRingBytes of very wide rows, at least two, at most the page.
    static constexpr int kRingRows = 64;
    static constexpr std::uint64_t kRingBytes = std::uint64_t{4} << 20;

    explicit RowsAheadReader(std::unique_ptr<PageReader> reader);
    // Stops the thread and joins it.
    ~RowsAheadReader() override;
    RowsAheadReader(const RowsAheadReader&) = delete;
    RowsAheadReader& operator=(const RowsAheadReader&) = delete;

    const PageInfo& Info() const override { return info_; }
    // As the wrapped reader's: what it threw comes at the same row.
    void ReadRows(int count, std::uint8_t* out) override;
    int RowsRead() const override { return rowsRead_; }
    // The wrapped reader's and the ring's.
    std::uint64_t WorkingBytes() const override { return workingBytes_; }

    // The rows the ring holds for a page `info`.
    static int RingRows(const PageInfo& info);

private:
    void Decode();
    std::uint8_t* Slot(int row) { return ring_.data() + static_cast<std::size_t>(row % ringRows_) * rowBytes_; }

    const std::unique_ptr<PageReader> reader_;  // the thread's alone once it runs
    const PageInfo info_;
    const std::size_t rowBytes_;
    const int ringRows_;
    const std::uint64_t workingBytes_;
    std::vector<std::uint8_t> ring_;  // allocated as the thread starts
    int rowsRead_;                    // the caller's

    std::mutex mutex_;
    std::condition_variable forCaller_;  // rows decoded, or the decoding failed
    std::condition_variable forThread_;  // slots came free, or the caller stops
    // Under the mutex: rows decoded into the ring, rows the caller has copied
    // out of it, and what a waiting side waits for (0: it does not wait).
    int decoded_;
    int taken_;
    int callerWants_ = 0;  // decoded_ to reach
    int threadWants_ = 0;  // taken_ to reach
    bool stopping_ = false;
    std::exception_ptr error_;  // what decoding row `decoded_` threw
    std::thread thread_;        // started once the first row is decoded
};

}  // namespace inkband::host
