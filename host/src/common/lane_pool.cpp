#include "common/lane_pool.h"

#include <algorithm>
#include <utility>

namespace inkband::host {

LanePool::LanePool(int threads) {
    const int count = std::max(threads, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

LanePool::~LanePool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    taskReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void LanePool::Submit(Batch& batch, std::size_t lane, std::function<void()> task) {
    bool runnable = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (lane >= laneBusy_.size()) laneBusy_.resize(lane + 1, false);
        ++batch.pending_;
        queue_.push_back({&batch, lane, std::move(task)});
        runnable = !laneBusy_[lane] && idle_ > 0;
    }
    // A task behind a busy lane is taken by the worker that frees the lane.
    if (runnable) taskReady_.notify_one();
}

void LanePool::Wait(Batch& batch) {
    std::unique_lock<std::mutex> lock(mutex_);
    batchDone_.wait(lock, [&batch] { return batch.pending_ == 0; });
    if (batch.error_) std::rethrow_exception(std::exchange(batch.error_, nullptr));
}

int LanePool::ThreadsFor(int requested) {
    if (requested > 0) return requested;
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

void LanePool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto runnable = [this] {
        return std::find_if(queue_.begin(), queue_.end(), [this](const Task& task) { return !laneBusy_[task.lane]; });
    };
    for (;;) {
        // The first queued task whose lane is free: a lane's tasks keep their order.
        const auto next = runnable();
        if (next == queue_.end()) {
            if (stopping_ && queue_.empty()) return;
            ++idle_;
            taskReady_.wait(lock);
            --idle_;
            continue;
        }
        Task task = std::move(*next);
        queue_.erase(next);
        laneBusy_[task.lane] = true;
        // Only as many workers are woken as there are tasks to run: waking
        // every idle one for each task costs more than short tasks do.
        if (idle_ > 0 && runnable() != queue_.end()) taskReady_.notify_one();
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
        // This worker looks for its next task itself, the freed lane's
        // included.
    }
}

}  // namespace inkband::host
