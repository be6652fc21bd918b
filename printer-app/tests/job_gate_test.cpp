// The printer's gate: one job inside at a time, waiting jobs let in by job
// number, a second entry of a job told apart, a stopped job leaving its place.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/job_gate.h"

namespace inkband::printer_app {
namespace {

// The stop check for jobs that are not cancelled: Enter then ends only by admission or as a
// duplicate.
bool Never() { return false; }

// Spins until the gate itself reports the waiters, since a started thread may not have reached
// Enter yet. There is no time limit, so a job that never queues hangs the test.
void WaitUntilWaiting(JobGate& gate, std::size_t count) {
    while (gate.Waiting() < count) std::this_thread::yield();
}

// Job 5 holds the gate while four others queue behind it, so all of them are waiting when the
// first choice is made.
TEST(JobGate, WaitingJobsEnterOneAtATimeByNumber) {
    JobGate gate;
    ASSERT_EQ(gate.Enter(5, Never), JobGate::Entry::Admitted);
    std::mutex mutex;
    std::vector<int> order;
    int inside = 0;
    bool overlapped = false;
    std::vector<std::thread> threads;
    // The numbers come neither rising nor falling, so admission by arrival would give 9, 7, 8, 6
    // and fail the check.
    for (const int job : {9, 7, 8, 6}) {
        threads.emplace_back([&, job] {
            ASSERT_EQ(gate.Enter(job, Never), JobGate::Entry::Admitted);
            {
                // The test keeps its own lock because it cannot rely on the gate it is checking to
                // keep threads apart.
                const std::lock_guard<std::mutex> lock(mutex);
                overlapped = overlapped || ++inside > 1;
                order.push_back(job);
            }
            std::this_thread::yield();
            {
                const std::lock_guard<std::mutex> lock(mutex);
                // The count must go down before Leave, or the next job could enter and be taken
                // for an overlap.
                --inside;
            }
            gate.Leave(job);
        });
        // Each job is queued before the next thread starts, which fixes the order of arrival.
        WaitUntilWaiting(gate, threads.size());
    }
    gate.Leave(5);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(order, (std::vector<int>{6, 7, 8, 9}));
    EXPECT_FALSE(overlapped);
}

TEST(JobGate, ASecondEntryOfAJobIsADuplicateWhereverTheFirstIs) {
    JobGate gate;
    ASSERT_EQ(gate.Enter(3, Never), JobGate::Entry::Admitted);
    EXPECT_EQ(gate.Enter(3, Never), JobGate::Entry::Duplicate);  // inside
    std::thread waiter([&] { EXPECT_EQ(gate.Enter(4, Never), JobGate::Entry::Admitted); });
    WaitUntilWaiting(gate, 1);
    // A duplicate has to be answered at once. If this call waited, the test would hang, since job
    // 3 leaves only afterwards.
    EXPECT_EQ(gate.Enter(4, Never), JobGate::Entry::Duplicate);  // waiting
    gate.Leave(3);
    waiter.join();
    gate.Leave(4);
    EXPECT_EQ(gate.Enter(3, Never), JobGate::Entry::Duplicate);  // done
    EXPECT_EQ(gate.Enter(4, Never), JobGate::Entry::Duplicate);
    EXPECT_EQ(gate.Enter(10, Never), JobGate::Entry::Admitted);
}

TEST(JobGate, AStoppedJobGivesUpItsPlace) {
    JobGate gate;
    ASSERT_EQ(gate.Enter(1, Never), JobGate::Entry::Admitted);
    std::atomic<bool> stop{false};
    std::thread stopped([&] { EXPECT_EQ(gate.Enter(2, [&] { return stop.load(); }), JobGate::Entry::Stopped); });
    WaitUntilWaiting(gate, 1);
    std::thread next([&] {
        EXPECT_EQ(gate.Enter(3, Never), JobGate::Entry::Admitted);
        gate.Leave(3);
    });
    // Job 3 now waits behind job 2, whose lower number would let it in first.
    WaitUntilWaiting(gate, 2);
    stop = true;
    // Joining before job 1 leaves shows that the stop alone ends the wait, while the gate is still
    // taken.
    stopped.join();
    gate.Leave(1);
    // Returns only if job 2's place is really gone; otherwise job 3 would go on waiting for it.
    next.join();
    EXPECT_EQ(gate.Enter(2, Never), JobGate::Entry::Admitted);  // it never entered
    // Job 2 is still inside, so this call would have to wait if it did not ask for the stop first.
    EXPECT_EQ(gate.Enter(11, [] { return true; }), JobGate::Entry::Stopped);  // asked before it waits
}

}  // namespace
}  // namespace inkband::printer_app
