/*
 * Hands out a limited number of bytes to threads in the order they ask. Reserve queues a ticket
 * and sleeps until it is at the front and fits; the Reservation it returns gives the bytes back
 * through Give, which wakes the waiters. One mutex guards the limit, the bytes in use and the
 * queue. The Describe functions word sizes and refusals for messages.
 */
#include "memory_budget.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace inkband::printer_app {

// Emptying the source keeps its destructor from giving the same bytes back twice.
MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        // Bytes already held go back first; overwritten, they would stay counted as used for good.
        Release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void MemoryBudget::Reservation::Release() noexcept {
    if (budget_ != nullptr) budget_->Give(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

MemoryBudget::Outcome MemoryBudget::Reserve(std::uint64_t bytes, std::chrono::milliseconds patience,
                                            const std::function<bool()>& giveUp) {
    Outcome outcome;
    std::unique_lock<std::mutex> lock(mutex_);
    if (bytes > limit_) {
        outcome.refusal = Refusal::TooLarge;
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::uint64_t ticket = nextTicket_++;
    // A list iterator stays valid while other tickets come and go, so leave can erase this one
    // wherever it stands.
    const auto mine = queue_.insert(queue_.end(), ticket);
    const auto leave = [&](std::optional<Refusal> refusal) {
        queue_.erase(mine);
        // The next in line may fit now, or the limit changed meanwhile.
        changed_.notify_all();
        outcome.refusal = refusal;
    };
    for (;;) {
        if (bytes > limit_) {
            leave(Refusal::TooLarge);
            return outcome;
        }
        // Only the front ticket may take memory: with 300 of 384 MB used and 100 MB asked at the
        // front, a 10 MB request behind it waits too. As this comes before the deadline test, zero
        // patience still gets memory that is free.
        if (queue_.front() == ticket && used_ + bytes <= limit_) {
            used_ += bytes;
            leave(std::nullopt);
            // The move empties the temporary, so its destructor does not call Give, which would
            // lock the mutex held here.
            outcome.reservation = Reservation(this, bytes);
            return outcome;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            leave(Refusal::TimedOut);
            return outcome;
        }
        // giveUp() may take locks of its own (PAPPL's): not under ours.
        lock.unlock();
        const bool stop = giveUp && giveUp();
        lock.lock();
        if (stop) {
            leave(Refusal::GaveUp);
            return outcome;
        }
        // The short wait also bounds the delay when a notification came while the lock was dropped
        // for giveUp.
        changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kPollInterval));
    }
}

void MemoryBudget::Give(std::uint64_t bytes) noexcept {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        used_ -= std::min(used_, bytes);
    }
    changed_.notify_all();
}

void MemoryBudget::SetLimit(std::uint64_t limit) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A lowered limit can lie below used_; grants then stop until enough comes back, and a
        // waiting request now larger than the limit is refused as TooLarge.
        limit_ = limit;
    }
    changed_.notify_all();
}

std::uint64_t MemoryBudget::limit() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
}

std::uint64_t MemoryBudget::used() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}

std::size_t MemoryBudget::waiting() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

MemoryBudget& ServerMemoryBudget() {
    static MemoryBudget budget(kDefaultMemoryLimit);
    return budget;
}

std::string DescribeBytes(std::uint64_t bytes) {
    struct Unit {
        std::uint64_t size;
        const char* name;
    };
    // Largest unit first, so the first that fits names the size: 402653184 bytes reads "384 MB".
    static constexpr Unit kUnits[] = {{std::uint64_t{1} << 30, "GB"}, {std::uint64_t{1} << 20, "MB"}, {1024, "KB"}};
    for (const Unit& unit : kUnits) {
        if (bytes >= unit.size) {
            char text[32];
            const double value = static_cast<double>(bytes) / static_cast<double>(unit.size);
            std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, unit.name);
            return text;
        }
    }
    return std::to_string(bytes) + " bytes";
}

std::string DescribeRefusal(MemoryBudget::Refusal refusal, const std::string& what, std::uint64_t bytes,
                            std::uint64_t limit, std::chrono::milliseconds patience) {
    const std::string need = what + " needs " + DescribeBytes(bytes) + " of memory to decode";
    switch (refusal) {
        case MemoryBudget::Refusal::TooLarge:
            return need + ", more than the server's memory-limit of " + DescribeBytes(limit);
        case MemoryBudget::Refusal::TimedOut:
            return need + " and the server's memory-limit of " + DescribeBytes(limit) +
                   " stayed taken by other jobs and previews for " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience).count()) +
                   " seconds; try again later";
        case MemoryBudget::Refusal::GaveUp: break;
    }
    return need + "; the wait for it was given up";
}

}  // namespace inkband::printer_app
