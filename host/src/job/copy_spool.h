// The streams of a job's pages, kept to be sent again for its copies. A
// page's share of the command stream depends on nothing sent before it, so
// a copy is the same bytes once more. Small jobs stay in memory; past
// kInMemoryBytes everything moves to an unnamed temporary file, up to the
// spool's limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "inkband/host.h"

namespace inkband::host {

class CopySpool {
public:
    static constexpr std::uint64_t kInMemoryBytes = std::uint64_t{32} << 20;

    // Keeps up to `limit` bytes in all, the first `inMemory` of them in memory.
    explicit CopySpool(std::uint64_t limit, std::uint64_t inMemory = kInMemoryBytes);
    ~CopySpool();
    CopySpool(const CopySpool&) = delete;
    CopySpool& operator=(const CopySpool&) = delete;

    // Adds bytes to the page being kept. Throws HostError (kExitTooLarge)
    // past the limit, and std::runtime_error when the temporary file
    // cannot be written.
    void Append(const std::uint8_t* data, std::size_t length);
    // The page being kept is complete; the next Append begins another.
    void EndPage();
    std::size_t pages() const { return pages_.size(); }

    // Sends kept pages [first, end) to `sink`, in order, in chunks; stops
    // (returning false) once `stopped` says so before a page.
    bool Replay(std::size_t first, std::size_t end, const ByteSink& sink, const std::function<bool()>& stopped);
    // Forgets every page.
    void Clear();

private:
    struct Extent {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    void MoveToFile();

    std::uint64_t limit_;
    std::uint64_t inMemory_;
    std::uint64_t size_ = 0;        // every byte kept
    std::uint64_t pageStart_ = 0;   // of the page being kept
    std::vector<std::uint8_t> memory_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
    std::vector<Extent> pages_;
};

}  // namespace inkband::host
