/*
 * Keeps raster arrivals and walks of the printers apart with one list and one flag under a single
 * mutex. Arrived adds records and only Resolve removes them, so an unforced BeginWalk fails until
 * Resolve has emptied the list; each BeginWalk that returns true needs an EndWalk.
 */
#include "driver/raster_arrivals.h"

#include <algorithm>

namespace inkband::printer_app {

void RasterArrivals::Arrived(int printer, int job, Clock::time_point now) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait lets go of the mutex, so EndWalk can get in; after a timeout the arrival is
    // recorded anyway.
    walkEnded_.wait_for(lock, timing_.walkWait, [this] { return !walking_; });
    arrivals_.push_back(Arrival{printer, job, now, false, {}});
}

bool RasterArrivals::BeginWalk(bool force) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!force && !arrivals_.empty()) return false;
    walking_ = true;
    return true;
}

void RasterArrivals::EndWalk() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        walking_ = false;
    }
    walkEnded_.notify_all();
}

bool RasterArrivals::Unresolved() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !arrivals_.empty();
}

void RasterArrivals::Resolve(Clock::time_point now, const LookUp& lookUp) {
    std::map<int, std::map<int, JobSeen>> seen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Arrival& arrival : arrivals_) seen[arrival.printer][arrival.job] = JobSeen::Gone;
    }
    if (seen.empty()) return;
    for (auto& [printer, jobs] : seen) lookUp(printer, jobs);

    std::lock_guard<std::mutex> lock(mutex_);
    // Arrivals recorded during the look-up are not in `seen`: they stay.
    std::erase_if(arrivals_, [&](Arrival& arrival) {
        // Tested before the look-up's answer, so even a Waiting job is dropped at the bound.
        if (now - arrival.arrived >= timing_.bound) return true;
        const auto printer = seen.find(arrival.printer);
        if (printer == seen.end()) return false;
        const auto job = printer->second.find(arrival.job);
        if (job == printer->second.end()) return false;
        switch (job->second) {
        case JobSeen::Gone:
        case JobSeen::Processing:
        case JobSeen::Completed:
            return true;
        case JobSeen::Waiting:
            return false;
        case JobSeen::Ended:
            // The first sighting only starts the clock: with a settle of 2 s, a job first seen
            // ended at 10 s stays until a Resolve at 12 s or later.
            if (!arrival.endSeen) {
                arrival.endSeen = true;
                arrival.ended = now;
            }
            return now - arrival.ended >= timing_.settle;
        }
        return false;
    });
}

}  // namespace inkband::printer_app
