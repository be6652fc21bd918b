// The server's memory budget: what it grants, refuses and makes wait, in
// which order, and that every reservation comes back however its holder
// ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "memory_budget.h"

namespace inkband::printer_app {
namespace {

using namespace std::chrono_literals;
using Refusal = MemoryBudget::Refusal;

constexpr auto kLong = 20s;  // never reached when the test passes

// Until `done` or about two seconds have passed.
template <typename Done>
bool Eventually(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(5ms);
    return done();
}

TEST(MemoryBudget, GrantsWhatFitsAndRefusesAtOnceWhatNeverCan) {
    MemoryBudget budget(100);
    MemoryBudget::Outcome first = budget.Reserve(60, kLong, {});
    MemoryBudget::Outcome second = budget.Reserve(40, kLong, {});
    ASSERT_TRUE(first.reservation && second.reservation);
    EXPECT_EQ(budget.used(), 100u);
    // Larger than the whole budget: no wait, however long the patience.
    const auto start = std::chrono::steady_clock::now();
    const MemoryBudget::Outcome huge = budget.Reserve(101, kLong, {});
    EXPECT_EQ(huge.refusal, Refusal::TooLarge);
    EXPECT_FALSE(huge.reservation);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    first.reservation.Release();
    second.reservation = MemoryBudget::Reservation();  // moved-over: the old one is given back
    EXPECT_EQ(budget.used(), 0u);
}

TEST(MemoryBudget, AWaitingRequestGetsTheMemoryOnceItIsReleased) {
    MemoryBudget budget(100);
    MemoryBudget::Outcome holder = budget.Reserve(70, kLong, {});
    auto waiter = std::async(std::launch::async, [&] { return budget.Reserve(50, kLong, {}); });
    ASSERT_TRUE(Eventually([&] { return budget.waiting() == 1; }));
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    holder.reservation.Release();
    const MemoryBudget::Outcome granted = waiter.get();
    EXPECT_TRUE(granted.reservation);
    EXPECT_EQ(budget.used(), 50u);
    EXPECT_EQ(budget.waiting(), 0u);
}

TEST(MemoryBudget, RequestsAreServedInTheOrderTheyCame) {
    // A small request that would fit does not pass a large one waiting
    // before it, so the large one cannot be starved.
    MemoryBudget budget(100);
    MemoryBudget::Outcome holder = budget.Reserve(80, kLong, {});
    auto large = std::async(std::launch::async, [&] { return budget.Reserve(60, kLong, {}); });
    ASSERT_TRUE(Eventually([&] { return budget.waiting() == 1; }));
    auto small = std::async(std::launch::async, [&] { return budget.Reserve(10, kLong, {}); });
    ASSERT_TRUE(Eventually([&] { return budget.waiting() == 2; }));
    EXPECT_EQ(small.wait_for(150ms), std::future_status::timeout);
    holder.reservation.Release();
    MemoryBudget::Outcome largeOutcome = large.get();
    MemoryBudget::Outcome smallOutcome = small.get();
    EXPECT_TRUE(largeOutcome.reservation && smallOutcome.reservation);
    EXPECT_EQ(budget.used(), 70u);
}

TEST(MemoryBudget, AWaitEndsWithItsPatienceOrWhenItsCallerGivesUp) {
    MemoryBudget budget(100);
    MemoryBudget::Outcome holder = budget.Reserve(100, kLong, {});

    const MemoryBudget::Outcome timedOut = budget.Reserve(1, 150ms, {});
    EXPECT_EQ(timedOut.refusal, Refusal::TimedOut);

    // A job cancelled while it waits: noticed within a few polls.
    std::atomic<bool> cancelled{false};
    auto waiter = std::async(std::launch::async, [&] { return budget.Reserve(1, kLong, [&] { return cancelled.load(); }); });
    ASSERT_TRUE(Eventually([&] { return budget.waiting() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    cancelled = true;
    EXPECT_EQ(waiter.get().refusal, Refusal::GaveUp);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10 * MemoryBudget::kPollInterval);

    // A lower limit refuses at once what waits for more than it.
    auto tooLargeNow = std::async(std::launch::async, [&] { return budget.Reserve(80, kLong, {}); });
    ASSERT_TRUE(Eventually([&] { return budget.waiting() == 1; }));
    budget.SetLimit(50);
    EXPECT_EQ(tooLargeNow.get().refusal, Refusal::TooLarge);

    // Nobody left in the queue, nothing taken by the refused.
    EXPECT_EQ(budget.waiting(), 0u);
    EXPECT_EQ(budget.used(), 100u);
}

TEST(MemoryBudget, AReservationComesBackWhenItsHolderThrows) {
    MemoryBudget budget(100);
    const auto readPage = [&] {
        const MemoryBudget::Outcome page = budget.Reserve(90, kLong, {});
        EXPECT_EQ(budget.used(), 90u);
        throw std::runtime_error("the page's data is corrupt");
    };
    EXPECT_THROW(readPage(), std::runtime_error);
    EXPECT_EQ(budget.used(), 0u);
    // And a waiter behind it is served.
    MemoryBudget::Outcome holder = budget.Reserve(90, kLong, {});
    auto waiter = std::async(std::launch::async, [&] { return budget.Reserve(90, kLong, {}); });
    ASSERT_TRUE(Eventually([&] { return budget.waiting() == 1; }));
    { const MemoryBudget::Reservation gone = std::move(holder.reservation); }
    EXPECT_TRUE(waiter.get().reservation);
}

TEST(MemoryBudget, RefusalsNameTheNeedAndTheLimit) {
    const std::uint64_t need = std::uint64_t{768} << 20;
    const std::uint64_t limit = std::uint64_t{256} << 20;
    EXPECT_EQ(DescribeRefusal(Refusal::TooLarge, "page 1", need, limit, 30s),
              "page 1 needs 768 MB of memory to decode, more than the server's memory-limit of 256 MB");
    EXPECT_EQ(DescribeRefusal(Refusal::TimedOut, "page 2", std::uint64_t{3} << 19, limit, 30s),
              "page 2 needs 1.5 MB of memory to decode and the server's memory-limit of 256 MB stayed taken by other "
              "jobs and previews for 30 seconds; try again later");
    EXPECT_EQ(DescribeBytes(std::uint64_t{3} << 29), "1.5 GB");
    EXPECT_EQ(DescribeBytes(512), "512 bytes");
}

}  // namespace
}  // namespace inkband::printer_app
