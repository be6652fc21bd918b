// Streamed raster Print-Jobs that PAPPL 1.3.1 may still be refusing busy.
//
// When a PWG or Apple raster arrives while its printer prints, PAPPL answers
// server-error-busy and then, once it has read the rest of the upload, takes
// the printer's, the job's and last the system's write lock. A save of the
// state (and any walk of printers from a timer) takes the system's lock and
// then each printer's: the two together hang the server for good. The app
// cannot change PAPPL's order, so it keeps its own walks out of the way while
// such a refusal may be under way. This record knows nothing of PAPPL: the
// server's glue (deferred_save.cpp) feeds it and looks the jobs up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace inkband::printer_app {

// What a look-up found of a recorded job.
enum class JobSeen {
    Gone,        // PAPPL has no such job (cleaned) or printer any more
    Waiting,     // held or pending: the busy check may still be ahead
    Processing,  // past the busy check: later failures take another path
    Completed,   // printed: it went through processing
    Ended,       // aborted or canceled: perhaps by the busy refusal itself
};

class RasterArrivals {
public:
    using Clock = std::chrono::steady_clock;
    struct Timing {
        // How long an aborted or canceled job must have been seen so before
        // its refusal counts as over: PAPPL marks the job aborted before it
        // takes the system's lock.
        Clock::duration settle = std::chrono::seconds(2);
        // No record holds the others up longer than this, whatever its job.
        Clock::duration bound = std::chrono::seconds(120);
        // How long a raster's creation waits for a walk to end at most.
        Clock::duration walkWait = std::chrono::seconds(10);
    };

    RasterArrivals() = default;
    explicit RasterArrivals(Timing timing) : timing_(timing) {}

    // A raster job was created. Takes only this record's mutex: PAPPL calls
    // its event callback with its own locks held (the system's read lock
    // only, for a job's creation). While a walk is under way (BeginWalk) it
    // waits for the walk's end, at most `timing.walkWait`: a raster created
    // during a save must not reach PAPPL's busy refusal before the save has
    // let the printers' locks go.
    void Arrived(int printer, int job, Clock::time_point now);

    // A save of the state, or another walk of the printers, may start: no
    // recorded arrival is unresolved (or `force`, once a put-off save has
    // waited long enough). Then rasters created until EndWalk wait in
    // Arrived. False: the walk is to wait.
    bool BeginWalk(bool force = false);
    void EndWalk();

    // Whether a recorded arrival is not resolved yet (as of the last Resolve).
    // Takes only this record's mutex.
    bool Unresolved() const;

    // Looks every record's job up and drops those that are resolved.
    // `lookUp(printer, jobs)` fills in what it finds of each of the printer's
    // jobs (those it does not find stay Gone); it is called without this
    // record's mutex held, so it may take PAPPL's locks while the event
    // callback, holding those, waits for this mutex.
    using LookUp = std::function<void(int printer, std::map<int, JobSeen>& jobs)>;
    void Resolve(Clock::time_point now, const LookUp& lookUp);

private:
    struct Arrival {
        int printer = 0;
        int job = 0;
        Clock::time_point arrived;
        bool endSeen = false;
        Clock::time_point ended;
    };

    Timing timing_;
    mutable std::mutex mutex_;
    std::condition_variable walkEnded_;
    bool walking_ = false;
    std::vector<Arrival> arrivals_;
};

}  // namespace inkband::printer_app
