#include "driver/job_gate.h"

#include <chrono>

namespace inkband::printer_app {

JobGate::Entry JobGate::Enter(int job, const std::function<bool()>& stopped) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (inside_ == job || waiting_.count(job) != 0 || entered_.count(job) != 0) return Entry::Duplicate;
    waiting_.insert(job);
    // `stopped` asks PAPPL for the job's and the system's state; it is asked
    // without the gate's lock, so that no PAPPL lock is ever taken under it.
    const auto stop = [&] {
        lock.unlock();
        const bool result = stopped();
        lock.lock();
        return result;
    };
    while (true) {
        if (stop()) {
            waiting_.erase(job);
            changed_.notify_all();  // the next lowest may be free to enter
            return Entry::Stopped;
        }
        if (inside_ == 0 && *waiting_.begin() == job) break;
        changed_.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds));
    }
    waiting_.erase(job);
    inside_ = job;
    Remember(job);
    return Entry::Admitted;
}

void JobGate::Leave(int job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (inside_ != job) return;
        inside_ = 0;
    }
    changed_.notify_all();
}

std::size_t JobGate::Waiting() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

void JobGate::Remember(int job) {
    entered_.insert(job);
    while (entered_.size() > kRemembered) entered_.erase(entered_.begin());
}

}  // namespace inkband::printer_app
