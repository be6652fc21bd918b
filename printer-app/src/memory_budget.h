// The server's one budget of memory for decoded pixels: every page a print
// job or a print preview reads draws on it for as long as the page is read,
// so that concurrent jobs and previews together stay within the
// `memory-limit` option, whatever their documents declare.
//
// A request larger than the whole budget is refused at once: it can never
// fit. One that does not fit what is free waits, in the order requests came
// (so that a large page is not passed over for ever by small ones), until
// enough is released, its patience runs out or its caller gives up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>

namespace inkband::printer_app {

// The default limit: with the server's own memory and the streams queued for
// previews (QueueLimits), the server stays under about 512 MB, and a PDF job
// still has room to render two or three pages ahead of the one it prints (a
// page at 600 dpi takes about 100 MB while poppler draws it).
inline constexpr std::uint64_t kDefaultMemoryLimit = std::uint64_t{384} << 20;

class MemoryBudget {
public:
    // What a granted request holds; given back when destroyed, however the
    // holder's scope ends, or by Release().
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation() { Release(); }
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        std::uint64_t bytes() const { return bytes_; }
        explicit operator bool() const { return budget_ != nullptr; }
        void Release() noexcept;

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}

        MemoryBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    enum class Refusal {
        TooLarge,  // more than the whole budget
        TimedOut,  // the memory did not come free within the request's patience
        GaveUp,    // the caller's giveUp() said so while waiting
    };

    struct Outcome {
        Reservation reservation;        // held when granted
        std::optional<Refusal> refusal;  // set when not
    };

    // How often a waiting request asks its giveUp().
    static constexpr std::chrono::milliseconds kPollInterval{100};

    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Takes `bytes`, waiting up to `patience` for them to come free; a
    // waiting request asks `giveUp` (which may be empty) every kPollInterval.
    Outcome Reserve(std::uint64_t bytes, std::chrono::milliseconds patience, const std::function<bool()>& giveUp);

    // Takes effect for later requests; reservations held keep their bytes.
    void SetLimit(std::uint64_t limit);
    std::uint64_t limit() const;
    std::uint64_t used() const;
    // Requests waiting now.
    std::size_t waiting() const;

private:
    void Give(std::uint64_t bytes) noexcept;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t limit_;
    std::uint64_t used_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::list<std::uint64_t> queue_;  // tickets of the waiting requests, oldest first
};

// The server's budget, at kDefaultMemoryLimit until the server sets its
// option.
MemoryBudget& ServerMemoryBudget();

// "1.5 GB", "768 MB", "40 KB": for messages.
std::string DescribeBytes(std::uint64_t bytes);

// Why `what` (e.g. "page 2") got no memory, for a job's message or a
// preview's page: names the need and the limit.
std::string DescribeRefusal(MemoryBudget::Refusal refusal, const std::string& what, std::uint64_t bytes,
                            std::uint64_t limit, std::chrono::milliseconds patience);

}  // namespace inkband::printer_app
