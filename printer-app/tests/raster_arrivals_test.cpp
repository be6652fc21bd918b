// The record of streamed raster arrivals: which look-ups resolve an arrival,
// which keep it (and so the saves and walks it holds up) waiting, and that
// nothing waits beyond the bound.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include "driver/raster_arrivals.h"

namespace inkband::printer_app {
namespace {

using namespace std::chrono_literals;
using Clock = RasterArrivals::Clock;

// Looks every job up as `seen`.
RasterArrivals::LookUp AllSeenAs(JobSeen seen) {
    return [seen](int /*printer*/, std::map<int, JobSeen>& jobs) {
        for (auto& [job, state] : jobs) state = seen;
    };
}

TEST(RasterArrivals, ResolvesOnlyWhatIsPastTheBusyCheckOrLongEnded) {
    struct Case {
        const char* what;
        std::optional<JobSeen> seen;  // nullopt: the look-up does not find it (Gone)
        Clock::duration sinceFirstLook;
        Clock::duration sinceArrival;
        bool resolved;
    };
    const Case cases[] = {
        {"waiting for the busy check", JobSeen::Waiting, 1s, 1s, false},
        {"processing", JobSeen::Processing, 0s, 0s, true},
        {"completed", JobSeen::Completed, 0s, 0s, true},
        {"cleaned from the printer", std::nullopt, 0s, 0s, true},
        {"just aborted: the refusal may still want the system's lock", JobSeen::Ended, 0s, 0s, false},
        {"aborted, seen so for a second", JobSeen::Ended, 1s, 1s, false},
        {"aborted, seen so for two seconds", JobSeen::Ended, 2s, 2s, true},
        {"waiting past the bound", JobSeen::Waiting, 1s, 120s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterArrivals arrivals;
        const Clock::time_point start{};
        arrivals.Arrived(1, 7, start);
        EXPECT_TRUE(arrivals.Unresolved());
        const auto lookUp = [&c](int printer, std::map<int, JobSeen>& jobs) {
            EXPECT_EQ(printer, 1);
            ASSERT_EQ(jobs.count(7), 1u);
            EXPECT_EQ(jobs[7], JobSeen::Gone);
            if (c.seen) jobs[7] = *c.seen;
        };
        const Clock::time_point firstLook = start + c.sinceArrival - c.sinceFirstLook;
        arrivals.Resolve(firstLook, lookUp);
        arrivals.Resolve(start + c.sinceArrival, lookUp);
        EXPECT_EQ(!arrivals.Unresolved(), c.resolved);
    }
}

TEST(RasterArrivals, EachPrinterIsLookedUpOnceForAllItsJobsAndOneUnresolvedHoldsTheRest) {
    RasterArrivals arrivals;
    const Clock::time_point start{};
    arrivals.Arrived(1, 7, start);
    arrivals.Arrived(1, 8, start);
    arrivals.Arrived(2, 7, start);
    std::map<int, int> looks;
    arrivals.Resolve(start, [&looks](int printer, std::map<int, JobSeen>& jobs) {
        ++looks[printer];
        for (auto& [job, state] : jobs) state = printer == 1 && job == 8 ? JobSeen::Waiting : JobSeen::Processing;
    });
    EXPECT_EQ(looks, (std::map<int, int>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(arrivals.Unresolved());  // printer 1's job 8
    arrivals.Resolve(start + 1s, AllSeenAs(JobSeen::Processing));
    EXPECT_FALSE(arrivals.Unresolved());
}

TEST(RasterArrivals, AnArrivalDuringALookUpWaitsForTheNextOne) {
    RasterArrivals arrivals;
    const Clock::time_point start{};
    arrivals.Arrived(1, 7, start);
    arrivals.Resolve(start, [&arrivals, start](int /*printer*/, std::map<int, JobSeen>& jobs) {
        // What the event callback does meanwhile: the mutex is not held here.
        arrivals.Arrived(1, 9, start);
        for (auto& [job, state] : jobs) state = JobSeen::Processing;
    });
    EXPECT_TRUE(arrivals.Unresolved());  // job 9, not looked up yet
    arrivals.Resolve(start, AllSeenAs(JobSeen::Completed));
    EXPECT_FALSE(arrivals.Unresolved());
}

// A walk (a save of the state) may begin only with nothing unresolved, unless
// forced; a raster created while it goes on is recorded only once it ended,
// so it cannot reach the busy refusal while the walk holds printers' locks.
TEST(RasterArrivals, AWalkBeginsWithNothingUnresolvedAndHoldsNewArrivalsUntilItEnds) {
    RasterArrivals arrivals;
    const Clock::time_point start = Clock::now();
    arrivals.Arrived(1, 7, start);
    EXPECT_FALSE(arrivals.BeginWalk());
    ASSERT_TRUE(arrivals.BeginWalk(/*force=*/true));
    arrivals.EndWalk();
    arrivals.Resolve(start, [](int, std::map<int, JobSeen>& jobs) { jobs[7] = JobSeen::Processing; });
    ASSERT_FALSE(arrivals.Unresolved());

    ASSERT_TRUE(arrivals.BeginWalk());
    std::atomic<bool> recorded{false};
    std::thread creation([&] {
        arrivals.Arrived(1, 8, Clock::now());
        recorded = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(recorded.load());
    EXPECT_FALSE(arrivals.Unresolved());
    arrivals.EndWalk();
    creation.join();
    EXPECT_TRUE(recorded.load());
    EXPECT_TRUE(arrivals.Unresolved());
}

}  // namespace
}  // namespace inkband::printer_app
