// One job at a time on a printer, each job run once. PAPPL 1.3.1's scheduler
// can start two jobs on one printer, or one job on two threads (it tests
// whether the printer is busy before it takes the printer's lock, and the
// job only counts as started once its thread has run). Every job-level entry
// of the app's callbacks passes a printer's gate first: the gate lets one job
// in at a time, in job-id order among those waiting, and tells a second start
// of a job it has seen from a first one.
//
// The gate knows jobs by number only; the printer app keeps one per printer
// (job_admission.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>

namespace inkband::printer_app {

class JobGate {
public:
    enum class Entry {
        Admitted,   // the job is inside; Leave() lets the next one in
        Stopped,    // `stopped` said so while the job waited; it is not inside
        Duplicate,  // the job is inside, waiting or was inside already
    };

    // Waits until no job is inside and `job` is the lowest-numbered job
    // waiting, then lets it in. `stopped` (cancelled, shutting down) is asked
    // before the wait and at least every `kPoll` while waiting; once true the
    // job gives up its place. A job can enter once: a second entry, whether
    // the first is waiting, inside or has left, returns Duplicate at once.
    Entry Enter(int job, const std::function<bool()>& stopped);
    // Lets the next job in; `job` must be the one inside.
    void Leave(int job);
    // Jobs waiting now.
    std::size_t Waiting();

    // How often a waiting job looks at `stopped`.
    static constexpr int kPollMilliseconds = 150;
    // Jobs remembered as having entered, the latest numbers: a second start
    // comes while the first runs or just after, never thousands of jobs later.
    static constexpr std::size_t kRemembered = 4096;

private:
    void Remember(int job);

    std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0;        // the job inside, 0 for none
    std::set<int> waiting_;
    std::set<int> entered_;  // inside now or before, the latest kRemembered
};

}  // namespace inkband::printer_app
