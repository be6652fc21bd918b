// Creating and releasing the job context, and what every export does when
// there is no context.
#include <gtest/gtest.h>

#include <string>

#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

TEST(OutputOpen, NullHandleAddressFails) {
    const std::int64_t before = LiveBlocks();
    const std::int32_t result = OutputOpen(nullptr);
    EXPECT_EQ(result, -32506);
    EXPECT_EQ(static_cast<std::uint32_t>(result), 0xFFFF8106u);
    EXPECT_EQ(LiveBlocks(), before);
}

// A new job holds its context, list, segment array, first command node and
// call state, waits for its job setup and takes nothing else.
TEST(OutputOpen, OpensAJobWaitingForItsSetup) {
    const std::int64_t before = LiveBlocks();
    OutputContext* handle = nullptr;
    ASSERT_EQ(OutputOpen(&handle), 262);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(LiveBlocks(), before + 5);

    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 64);
    OutputList* list = nullptr;
    EXPECT_EQ(OutputInitPart(&handle, setup.data()), OUTPUT_OUT_OF_ORDER);
    EXPECT_EQ(OutputComplete(&handle), OUTPUT_OUT_OF_ORDER);
    EXPECT_EQ(OutputFlush(&handle, &list), OUTPUT_OUT_OF_ORDER);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(OutputInitTwo(&handle, setup.data(), OUTPUT_SETUP_SIZE), OUTPUT_OK);
    EXPECT_EQ(OutputInitPart(&handle, setup.data()), OUTPUT_OK);

    OutputClose(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(LiveBlocks(), before);
    OutputClose(&handle);  // a second close finds nothing to do
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(OutputOpen, FailsCleanlyAtEachOfItsAllocations) {
    static std::uint8_t stale;
    int failures = 0;
    for (std::int64_t n = 1;; ++n) {
        ASSERT_LE(n, 20) << "OutputOpen never succeeded";
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        const std::int64_t before = LiveBlocks();
        auto* handle = reinterpret_cast<OutputContext*>(&stale);  // whatever the host left there
        FailAllocationNumber(n);
        const std::int32_t result = OutputOpen(&handle);
        FailAllocationNumber(0);
        if (result == OUTPUT_OPEN_OK) {
            ASSERT_NE(handle, nullptr);
            OutputClose(&handle);
            EXPECT_EQ(LiveBlocks(), before);
            break;
        }
        EXPECT_EQ(result, -32506);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(LiveBlocks(), before) << "blocks leaked";
        ++failures;
    }
    // Context, list, segment array, command storage and call state.
    EXPECT_EQ(failures, 5);
}

TEST(OutputInit, AlwaysRefuses) {
    EXPECT_EQ(OutputInit(), -128);
    Job job;
    EXPECT_EQ(OutputInit(), -128);
    EXPECT_EQ(job.context()->callState->state, 1);
}

// Every int16 export answers -128 when the handle variable holds null, and
// when the handle variable's address itself is null.
TEST(NoContext, EveryExportAnswersBadArgument) {
    const SetupBlock setup = MakeSetup({.quality = 15}, 360, 16);
    RasterLine line{};
    OutputContext* empty = nullptr;
    for (OutputContext** handle : {&empty, static_cast<OutputContext**>(nullptr)}) {
        SCOPED_TRACE(handle == nullptr ? "null handle address" : "handle variable holds null");
        OutputList* listOut = nullptr;
        EXPECT_EQ(OutputInitTwo(handle, setup.data(), OUTPUT_SETUP_SIZE), -128);
        EXPECT_EQ(OutputInitPart(handle, setup.data()), -128);
        EXPECT_EQ(OutputProduce(handle), -128);
        EXPECT_EQ(OutputProduceTwo(handle, &line, &listOut), -128);
        EXPECT_EQ(OutputComplete(handle), -128);
        EXPECT_EQ(OutputFlush(handle, &listOut), -128);
        EXPECT_EQ(OutputFormFeed(handle, &listOut, 0), -128);
        EXPECT_EQ(listOut, nullptr);
        OutputClose(handle);
        EXPECT_EQ(empty, nullptr);
    }
}

// A layout-3 page at one row per band with two inked rows far apart: the
// second row's call sends band 0 and a skip, two commands, so the command
// chain holds an appended node until OutputComplete.
TEST(OutputClose, ReleasesEverythingAtAnyPointOfAJob) {
    const SetupBlock setup = MakeSetup({.quality = 15}, 360, 16);
    std::uint8_t black[2] = {0xFF, 0xFF};
    for (int stopAfter = 0; stopAfter <= 5; ++stopAfter) {
        SCOPED_TRACE("closed after step " + std::to_string(stopAfter));
        const std::int64_t before = LiveBlocks();
        Job job;
        ASSERT_EQ(job.openResult(), OUTPUT_OPEN_OK);
        Bytes stream;
        RasterLine line{};
        line.planeLines[3] = {black, 16, 0, 0, 0};
        bool stop = stopAfter == 0;
        if (!stop) {
            ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
            ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
            stop = stopAfter == 1;
        }
        if (!stop) {
            ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK);
            stop = stopAfter == 2;
        }
        if (!stop) {
            // Left between the producing call and its OutputComplete.
            line.row = 5;
            ASSERT_EQ(job.Produce(line), OUTPUT_OK);
            EXPECT_NE(job.context()->commandChain.ownedNext, nullptr);
            stop = stopAfter == 3;
        }
        if (!stop) {
            ASSERT_EQ(job.Complete(), OUTPUT_OK);
            ASSERT_EQ(job.Flush(), OUTPUT_OK);
            stop = stopAfter == 4;
        }
        if (!stop) {
            // After the page end the page's buffers are gone already;
            // OutputClose must not release them again.
            ASSERT_EQ(job.Complete(), OUTPUT_OK);
        }
        OutputClose(job.handle());
        EXPECT_EQ(job.context(), nullptr);
        EXPECT_EQ(LiveBlocks(), before) << "blocks leaked";
    }
}

}  // namespace
}  // namespace inkband::testing
