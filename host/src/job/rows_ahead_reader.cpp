#include "job/rows_ahead_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace inkband::host {
namespace {

// Either side, once it waits, is woken only when this many rows (or the
// rest of the page) are ready for it: one wake-up per few rows, not per row.
constexpr int kWakeRows = 16;

}  // namespace

int RowsAheadReader::RingRows(const PageInfo& info) {
    const auto rowBytes = static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(ChannelCount(info.format));
    const auto fit = static_cast<int>(std::min<std::uint64_t>(kRingBytes / std::max<std::uint64_t>(rowBytes, 1), kRingRows));
    return std::max(1, std::min(info.height, std::max(2, fit)));
}

RowsAheadReader::RowsAheadReader(std::unique_ptr<PageReader> reader)
    : reader_(std::move(reader)),
      info_(reader_->Info()),
      rowBytes_(static_cast<std::size_t>(info_.width) * static_cast<std::size_t>(ChannelCount(info_.format))),
      ringRows_(RingRows(info_)),
      workingBytes_(reader_->WorkingBytes() + static_cast<std::uint64_t>(ringRows_) * rowBytes_),
      rowsRead_(reader_->RowsRead()),
      decoded_(rowsRead_),
      taken_(rowsRead_) {}

RowsAheadReader::~RowsAheadReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    forThread_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void RowsAheadReader::ReadRows(int count, std::uint8_t* out) {
    if (count < 0 || count > info_.height - rowsRead_) {
        throw std::out_of_range("asked for " + std::to_string(count) + " rows after row " + std::to_string(rowsRead_) +
                                " of " + std::to_string(info_.height));
    }
    if (count == 0) return;
    if (!thread_.joinable()) {
        // The first row is decoded here: decoders allocate their buffers as
        // it is read (libjpeg's coefficients, a whole interlaced PNG), and
        // made here they come from this thread's malloc arena, as with one
        // thread, not from a fresh one for every page, where a server's
        // freed pages would not be reused. A fault in it is thrown from here.
        reader_->ReadRows(1, out);
        out += rowBytes_;
        ++rowsRead_;
        decoded_ = taken_ = rowsRead_;
        --count;
        if (rowsRead_ == info_.height) return;
        ring_.resize(static_cast<std::size_t>(ringRows_) * rowBytes_);
        thread_ = std::thread([this] { Decode(); });
    }
    for (int i = 0; i < count; ++i) {
        bool wakeThread = false;
        {
            std::unique_lock lock(mutex_);
            taken_ = rowsRead_;
            wakeThread = threadWants_ != 0 && taken_ >= threadWants_;
            if (decoded_ <= rowsRead_ && !error_) {
                // No more than the ring holds, or both sides would wait.
                callerWants_ = std::min(rowsRead_ + std::min(kWakeRows, ringRows_), info_.height);
                if (wakeThread) forThread_.notify_one();
                wakeThread = false;
                forCaller_.wait(lock, [this] { return decoded_ >= callerWants_ || error_; });
                callerWants_ = 0;
            }
            if (decoded_ <= rowsRead_) std::rethrow_exception(error_);
        }
        if (wakeThread) forThread_.notify_one();
        std::memcpy(out, Slot(rowsRead_), rowBytes_);
        out += rowBytes_;
        ++rowsRead_;
    }
    // The last row's slot is free too once it has been copied out.
    bool wakeThread = false;
    {
        const std::lock_guard lock(mutex_);
        taken_ = rowsRead_;
        wakeThread = threadWants_ != 0 && taken_ >= threadWants_;
    }
    if (wakeThread) forThread_.notify_one();
}

void RowsAheadReader::Decode() {
    const int wakeSpan = std::max(1, std::min(kWakeRows, ringRows_ / 2));
    for (int row = decoded_; row < info_.height; ++row) {
        {
            std::unique_lock lock(mutex_);
            if (row - taken_ >= ringRows_) {
                // The slot still holds a row the caller has not copied out.
                threadWants_ = row - ringRows_ + wakeSpan;
                forThread_.wait(lock, [this] { return stopping_ || taken_ >= threadWants_; });
                threadWants_ = 0;
            }
            if (stopping_) return;
        }
        try {
            reader_->ReadRows(1, Slot(row));
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                error_ = std::current_exception();
            }
            forCaller_.notify_one();
            return;
        }
        bool wakeCaller = false;
        {
            const std::lock_guard lock(mutex_);
            decoded_ = row + 1;
            wakeCaller = callerWants_ != 0 && (decoded_ >= callerWants_);
        }
        if (wakeCaller) forCaller_.notify_one();
    }
}

}  // namespace inkband::host
