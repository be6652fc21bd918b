// Worker threads for work that falls into lanes: the tasks of one lane run
// one at a time, in the order they were submitted, while different lanes run
// side by side. A lane's state is thus only ever touched by one task at a
// time, and what it computes does not depend on the number of threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace inkband::host {

class LanePool {
public:
    // Tasks to be waited for together. Must not be destroyed while any of
    // its tasks is queued or running: wait for it first.
    class Batch {
    public:
        Batch() = default;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        friend class LanePool;
        std::size_t pending_ = 0;
        std::exception_ptr error_;
    };

    // Starts `threads` workers (at least one).
    explicit LanePool(int threads);
    // Lets the workers finish what is queued, then joins them.
    ~LanePool();
    LanePool(const LanePool&) = delete;
    LanePool& operator=(const LanePool&) = delete;

    // Queues `task` on `lane` (0 or more) as part of `batch`.
    void Submit(Batch& batch, std::size_t lane, std::function<void()> task);

    // Waits until every task of `batch` has run; then rethrows the first
    // exception one of them threw, if any, and forgets it.
    void Wait(Batch& batch);

    // The number of threads that `requested` asks for: itself, or one per
    // core for 0 (at least one).
    static int ThreadsFor(int requested);

private:
    struct Task {
        Batch* batch;
        std::size_t lane;
        std::function<void()> run;
    };

    // A worker's own wake-up, so that the one woken is the one that went
    // idle last.
    struct Sleeper {
        std::condition_variable wake;
        bool woken = false;
    };

    void Work(Sleeper& self);
    // Wakes the worker that went idle last, if any is idle.
    void WakeOne();

    std::mutex mutex_;
    std::vector<Sleeper*> idle_;  // workers waiting for a task, the last to go idle at the back
    std::condition_variable batchDone_;
    std::deque<Task> queue_;
    std::vector<bool> laneBusy_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Sleeper>> sleepers_;
    std::vector<std::thread> workers_;  // last: started once the rest is set up
};

}  // namespace inkband::host
