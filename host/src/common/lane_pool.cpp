#include "common/lane_pool.h"

#include <algorithm>
#include <utility>

namespace inkband::host {

LanePool::LanePool(int threads) {
    const auto count = static_cast<std::size_t>(std::max(threads, 1));
    for (std::size_t i = 0; i < count; ++i) sleepers_.push_back(std::make_unique<Sleeper>());
    idle_.reserve(count);
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this, i] { Work(*sleepers_[i]); });
}

LanePool::~LanePool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (const std::unique_ptr<Sleeper>& sleeper : sleepers_) {
            sleeper->woken = true;
            sleeper->wake.notify_one();
        }
    }
    for (std::thread& worker : workers_) worker.join();
}

// The worker that went idle last has the warmest caches, and the others
// stay asleep: a few workers take the short tasks in turn.
void LanePool::WakeOne() {
    if (idle_.empty()) return;
    Sleeper* sleeper = idle_.back();
    idle_.pop_back();
    sleeper->woken = true;
    sleeper->wake.notify_one();
}

void LanePool::Submit(Batch& batch, std::size_t lane, std::function<void()> task) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (lane >= laneBusy_.size()) laneBusy_.resize(lane + 1, false);
    ++batch.pending_;
    queue_.push_back({&batch, lane, std::move(task)});
    // A task behind a busy lane is taken by the worker that frees the lane.
    if (!laneBusy_[lane]) WakeOne();
}

void LanePool::Wait(Batch& batch) {
    std::unique_lock<std::mutex> lock(mutex_);
    batchDone_.wait(lock, [&batch] { return batch.pending_ == 0; });
    // The exchange clears the error, so the batch can be used again.
    if (batch.error_) std::rethrow_exception(std::exchange(batch.error_, nullptr));
}

int LanePool::ThreadsFor(int requested) {
    if (requested > 0) return requested;
    // hardware_concurrency may return 0 when the number is unknown.
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

void LanePool::Work(Sleeper& self) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto runnable = [this] {
        return std::find_if(queue_.begin(), queue_.end(), [this](const Task& task) { return !laneBusy_[task.lane]; });
    };
    for (;;) {
        // The first queued task whose lane is free: a lane's tasks keep their order.
        const auto next = runnable();
        if (next == queue_.end()) {
            if (stopping_ && queue_.empty()) return;
            self.woken = false;
            idle_.push_back(&self);
            self.wake.wait(lock, [&self] { return self.woken; });
            continue;
        }
        Task task = std::move(*next);
        queue_.erase(next);
        laneBusy_[task.lane] = true;
        // Only as many workers are woken as there are tasks to run: waking
        // every idle one for each task costs more than short tasks do.
        if (runnable() != queue_.end()) WakeOne();
        lock.unlock();
        std::exception_ptr error;
        try {
            task.run();
        } catch (...) {
            error = std::current_exception();
        }
        task.run = nullptr;  // whatever the task holds goes before its batch is reported done
        lock.lock();
        laneBusy_[task.lane] = false;
        if (error && !task.batch->error_) task.batch->error_ = error;
        if (--task.batch->pending_ == 0) batchDone_.notify_all();
        // The last task of a pool that stops: the workers asleep behind busy
        // lanes may go.
        if (stopping_ && queue_.empty()) {
            while (!idle_.empty()) WakeOne();
        }
        // This worker looks for its next task itself, the freed lane's
        // included.
    }
}

}  // namespace inkband::host
