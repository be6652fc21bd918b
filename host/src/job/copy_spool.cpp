/*
 * Keeps page bytes in one continuous run, in memory at first and in a temporary file once they
 * outgrow it, and hands whole pages back through a sink. Append grows the run, EndPage marks off
 * what came since the last mark, and Replay reads by those marks. Offsets count from the start of
 * the run, so they stay right when MoveToFile copies the memory out. Bytes not yet closed by
 * EndPage are not replayed.
 */
#include "job/copy_spool.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "inkband/host_error.h"

namespace inkband::host {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

std::string Megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

CopySpool::CopySpool(std::uint64_t limit, std::uint64_t inMemory) : limit_(limit), inMemory_(inMemory) {}

CopySpool::~CopySpool() = default;

void CopySpool::Append(const std::uint8_t* data, std::size_t length) {
    // size_ never passes limit_, so this subtraction cannot wrap, as adding length to size_ could.
    if (length > limit_ - size_) {
        throw HostError(kExitTooLarge, "the job's pages take more than " + Megabytes(limit_) +
                                           " of command stream to keep for its copies");
    }
    // A total of exactly inMemory_ bytes still stays in memory. Once the file exists, later bytes
    // go there until Clear.
    if (!file_ && memory_.size() + length > inMemory_) MoveToFile();
    if (file_) {
        if (std::fwrite(data, 1, length, file_.get()) != length) {
            throw std::runtime_error("the copies' temporary file could not be written");
        }
    } else {
        memory_.insert(memory_.end(), data, data + length);
    }
    size_ += length;
}

void CopySpool::EndPage() {
    pages_.push_back({pageStart_, size_ - pageStart_});
    pageStart_ = size_;
}

void CopySpool::MoveToFile() {
    file_.reset(std::tmpfile());
    // Nothing kept yet has no buffer to write (fwrite must not be given null).
    if (!file_ || (!memory_.empty() && std::fwrite(memory_.data(), 1, memory_.size(), file_.get()) != memory_.size())) {
        throw std::runtime_error("no temporary file could be made for the job's copies");
    }
    // Swapping with an empty vector gives the memory back; clear() would keep its capacity.
    std::vector<std::uint8_t>().swap(memory_);
}

bool CopySpool::Replay(std::size_t first, std::size_t end, const ByteSink& sink,
                       const std::function<bool()>& stopped) {
    // An end past the last kept page means up to the last one.
    end = std::min(end, pages_.size());
    std::vector<std::uint8_t> chunk(file_ ? kChunkBytes : 0);
    if (file_) std::fflush(file_.get());
    for (std::size_t page = first; page < end; ++page) {
        // Only between pages: a page's copy is sent whole or not at all.
        if (stopped && stopped()) return false;
        const std::uint64_t to = pages_[page].offset + pages_[page].length;
        // A page of 2.5 MiB reaches the sink as 1, 1 and 0.5 MiB; an empty page sends nothing.
        for (std::uint64_t at = pages_[page].offset; at < to; at += kChunkBytes) {
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, to - at));
            if (!file_) {
                sink(memory_.data() + at, length);
                continue;
            }
            if (fseeko(file_.get(), static_cast<off_t>(at), SEEK_SET) != 0 ||
                std::fread(chunk.data(), 1, length, file_.get()) != length) {
                throw std::runtime_error("the copies' temporary file could not be read");
            }
            sink(chunk.data(), length);
        }
    }
    // Appends go on at the end.
    if (file_) fseeko(file_.get(), 0, SEEK_END);
    return true;
}

void CopySpool::Clear() {
    pages_.clear();
    size_ = pageStart_ = 0;
    memory_.clear();
    // Closing the temporary file also deletes it, and the next Append starts in memory again.
    file_.reset();
}

}  // namespace inkband::host
