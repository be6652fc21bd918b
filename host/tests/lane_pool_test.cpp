// The worker pool's promises: a lane's tasks run one at a time in the order
// they came, a batch is waited for whole, and a task's exception reaches the
// waiter without stopping the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "common/lane_pool.h"

namespace inkband::host::testing {
namespace {

TEST(LanePool, LanesKeepTheirOrderAndNeverOverlap) {
    constexpr std::size_t kLanes = 3;
    constexpr int kTasksPerLane = 200;
    LanePool pool(4);
    std::vector<std::vector<int>> seen(kLanes);
    std::vector<std::atomic<int>> running(kLanes);
    std::atomic<bool> overlapped{false};
    LanePool::Batch batch;
    for (int task = 0; task < kTasksPerLane; ++task) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            pool.Submit(batch, lane, [&, lane, task] {
                if (running[lane].fetch_add(1) != 0) overlapped = true;
                seen[lane].push_back(task);
                running[lane].fetch_sub(1);
            });
        }
    }
    pool.Wait(batch);
    EXPECT_FALSE(overlapped);
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        ASSERT_EQ(seen[lane].size(), static_cast<std::size_t>(kTasksPerLane));
        for (int task = 0; task < kTasksPerLane; ++task) EXPECT_EQ(seen[lane][static_cast<std::size_t>(task)], task);
    }
}

TEST(LanePool, ATasksExceptionReachesTheWaiterAndTheRestStillRun) {
    LanePool pool(2);
    std::atomic<int> ran{0};
    LanePool::Batch failing;
    LanePool::Batch other;
    for (std::size_t lane = 0; lane < 4; ++lane) {
        pool.Submit(failing, lane, [&ran, lane] {
            ++ran;
            if (lane == 1) throw std::runtime_error("lane 1 failed");
        });
        pool.Submit(other, lane, [&ran] { ++ran; });
    }
    try {
        pool.Wait(failing);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "lane 1 failed");
    }
    pool.Wait(other);
    EXPECT_EQ(ran, 8);
    pool.Wait(failing);  // reported once; the batch is done
}

}  // namespace
}  // namespace inkband::host::testing
