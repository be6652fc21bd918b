// Page setup running out of memory at each of its allocations: the call
// fails with -108, nothing leaks, and a retry sets the page up in full.
// Run under the sanitizer build this also proves that no block is released
// twice.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

struct LayoutUnderTest {
    const char* name;
    ModeCodes mode;
    int outPlanes;
    int inPlanes;
};

const LayoutUnderTest kLayouts[] = {
    {"layout 3", {.quality = 10}, 4, 4},
    {"layout 10", {.quality = 10, .media = 42, .inkA = 1}, 10, 5},
};

// Two inked rows a band apart, then the page end; the host's rows are
// rebuilt for every job because the module may rewrite them.
Bytes PrintPage(Job& job, int inPlanes) {
    Bytes stream;
    for (const std::int32_t row : {2, 9}) {
        std::array<std::array<std::uint8_t, 16>, 5> ink{};
        for (int p = 0; p < inPlanes; ++p) {
            ink[static_cast<std::size_t>(p)].fill(static_cast<std::uint8_t>(0x15 * (p + 1) + row));
        }
        RasterLine line{};
        line.row = row;
        for (int p = 0; p < inPlanes; ++p) line.planeLines[p] = {ink[static_cast<std::size_t>(p)].data(), 24, 0, 0, 0};
        EXPECT_EQ(job.SendRow(line, stream), OUTPUT_OK) << "row " << row;
    }
    EXPECT_EQ(job.EndPage(stream), OUTPUT_OK);
    return stream;
}

TEST(PageSetupAllocation, FailsCleanlyAtEachAllocationAndRecovers) {
    for (const LayoutUnderTest& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const SetupBlock setup = MakeSetup(layout.mode, 300, 24);
        Bytes expected;
        {
            Job reference;
            ASSERT_EQ(reference.InitTwo(setup), OUTPUT_OK);
            ASSERT_EQ(reference.InitPart(setup), OUTPUT_OK);
            ASSERT_EQ(reference.context()->outPlaneCount, layout.outPlanes);
            expected = PrintPage(reference, layout.inPlanes);
            ASSERT_FALSE(expected.empty());
        }

        int failures = 0;
        for (std::int64_t n = 1;; ++n) {
            ASSERT_LE(n, 100) << "OutputInitPart never succeeded";
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            const std::int64_t beforeJob = LiveBlocks();

            // Failed, then closed.
            {
                Job job;
                ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
                FailAllocationNumber(n);
                const std::int16_t result = job.InitPart(setup);
                FailAllocationNumber(0);
                if (result == OUTPUT_OK) {
                    // Past the page's buffers only the job's command-node
                    // reserve allocates, best effort: the page prints alike.
                    EXPECT_EQ(PrintPage(job, layout.inPlanes), expected);
                    break;
                }
                EXPECT_EQ(result, OUTPUT_NO_MEMORY);
                EXPECT_EQ(job.context()->callState->state, 2);
            }
            EXPECT_EQ(LiveBlocks(), beforeJob) << "closing after -108 leaked";
            ++failures;

            // Failed, then retried and printed.
            {
                Job job;
                ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
                const std::int64_t beforePage = LiveBlocks();
                FailAllocationNumber(n);
                ASSERT_EQ(job.InitPart(setup), OUTPUT_NO_MEMORY);
                FailAllocationNumber(0);
                ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
                const std::int64_t nodes = CommandNodeBlocks(*job.context());
                EXPECT_EQ(LiveBlocks(), beforePage + nodes + 3 * layout.outPlanes)
                    << "the retry must hold exactly one page's buffers";
                EXPECT_EQ(PrintPage(job, layout.inPlanes), expected);
                EXPECT_EQ(LiveBlocks(), beforePage + nodes);
            }
            EXPECT_EQ(LiveBlocks(), beforeJob);
        }
        // A line, a band and a carry buffer for every output plane.
        EXPECT_EQ(failures, 3 * layout.outPlanes);
    }
}

}  // namespace
}  // namespace inkband::testing
