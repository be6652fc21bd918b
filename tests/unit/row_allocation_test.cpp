// Once a page is set up, taking rows in allocates nothing, counted through
// the allocation layer's hook: not the ink search, packing, split, coding or
// band assembly of any row, and not the command chain, which holds a node per
// command of a call: a page setup makes sure the job holds enough for every
// call but one that splits a skip of more than 32767 blank bands, and such a
// call appends the nodes it lacks, which the job keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

struct LayoutUnderTest {
    const char* name;
    ModeCodes mode;
    int inPlanes;
    int blackPlane;  // input plane of the K or k letter
};

const LayoutUnderTest kLayouts[] = {
    {"layout 3", {.quality = 10}, 4, 3},
    {"layout 8", {.quality = 10, .media = 15}, 5, 3},
    {"layout 10", {.quality = 10, .media = 42, .inkA = 1}, 5, 3},
};

constexpr std::int16_t kWidth = 4960;  // an A4 row at 600 dpi
constexpr std::size_t kLineBytes = kWidth / 2 + 1;  // enough at every depth

enum class RowInk { kAllPlanes, kBlackOnly, kBlank };

struct RowStep {
    std::int32_t row;
    RowInk ink;
};

// A row so far down that its skip is split in five commands.
constexpr std::int32_t kFarRow = 16 * (4 * 32767 + 8);

// Rows that reach every path of a page: a band filled row by row, skipped
// rows inside a band, blank bands counted and then sent as one skip, a far
// jump sent as several skips at once, a change of plane list and back.
const std::vector<RowStep> kRows = [] {
    std::vector<RowStep> rows;
    for (std::int32_t r = 0; r < 40; ++r) rows.push_back({r, RowInk::kAllPlanes});
    rows.push_back({45, RowInk::kAllPlanes});
    rows.push_back({60, RowInk::kBlank});
    rows.push_back({70, RowInk::kBlank});
    rows.push_back({130, RowInk::kBlackOnly});
    rows.push_back({131, RowInk::kBlackOnly});
    rows.push_back({200, RowInk::kAllPlanes});
    rows.push_back({200 + kFarRow, RowInk::kAllPlanes});
    rows.push_back({201 + kFarRow, RowInk::kBlank});
    rows.push_back({300 + kFarRow, RowInk::kBlackOnly});
    return rows;
}();

// Segments of the list that are commands, not raster blocks (1B 28 46).
int CommandSegments(const std::vector<Bytes>& segments) {
    int commands = 0;
    for (const Bytes& segment : segments) commands += segment.size() >= 3 && segment[2] != 0x46 ? 1 : 0;
    return commands;
}

// Sends one row with fresh pixel bytes (the module may rewrite them) and
// checks what it allocated. `commandNodes` is how many command nodes the job
// holds (the head and the appended ones).
void SendRow(Job& job, const LayoutUnderTest& layout, const RowStep& step, std::vector<Bytes>& rows, Bytes& stream,
             int& commandNodes) {
    RasterLine line{};
    line.row = step.row;
    for (int p = 0; p < layout.inPlanes; ++p) {
        Bytes& bytes = rows[static_cast<std::size_t>(p)];
        const bool inked = step.ink == RowInk::kAllPlanes || (step.ink == RowInk::kBlackOnly && p == layout.blackPlane);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            // Runs, pairs and singles of small levels, valid at every depth.
            bytes[k] = inked ? static_cast<std::uint8_t>(((k / 3 + static_cast<std::size_t>(step.row)) % 5) * 0x11) : 0;
        }
        line.planeLines[p] = {bytes.data(), kWidth, 0, 0, 0};
    }
    const std::int64_t before = AllocationsAttempted();
    const std::int64_t liveBefore = LiveBlocks();
    std::vector<Bytes> segments;
    ASSERT_EQ(job.Produce(line, &segments), OUTPUT_OK) << "row " << step.row;
    // A node and its storage for every command beyond the nodes held.
    const int added = std::max(0, CommandSegments(segments) - commandNodes);
    commandNodes += added;
    EXPECT_EQ(AllocationsAttempted() - before, 2 * added) << "row " << step.row;
    ASSERT_EQ(job.Complete(), OUTPUT_OK);
    EXPECT_EQ(LiveBlocks(), liveBefore + 2 * added) << "row " << step.row << " kept other blocks past OutputComplete";
    for (const Bytes& segment : segments) stream.insert(stream.end(), segment.begin(), segment.end());
}

TEST(RowAllocation, RowsAllocateNothingOnceTheJobHoldsItsCommandNodes) {
    for (const LayoutUnderTest& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        Job job;
        const SetupBlock setup = MakeSetup(layout.mode, 600, kWidth);
        ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
        std::vector<Bytes> rows(static_cast<std::size_t>(layout.inPlanes), Bytes(kLineBytes));
        int commandNodes = 1 + kReservedCommandNodes;
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
            const std::int64_t afterSetup = AllocationsAttempted();
            Bytes stream;
            for (const RowStep& step : kRows) {
                SendRow(job, layout, step, rows, stream, commandNodes);
                if (HasFailure()) return;
            }
            // The page end sends one command at most here: no node is appended.
            const std::int64_t beforeEnd = AllocationsAttempted();
            ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
            EXPECT_EQ(AllocationsAttempted(), beforeEnd) << "the page end allocated";
            if (page == 0) {
                EXPECT_GT(AllocationsAttempted(), afterSetup) << "no call needed more nodes than the reserve: untested";
            } else {
                EXPECT_EQ(AllocationsAttempted(), afterSetup) << "the second page allocated after its setup";
            }
            EXPECT_GT(stream.size(), 1000u);
        }
    }
}

// A page of dense rows band after band, as a photo prints: every call sends
// at most one command, and the whole page allocates nothing.
TEST(RowAllocation, DensePageAllocatesNothing) {
    for (const LayoutUnderTest& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        Job job;
        const SetupBlock setup = MakeSetup(layout.mode, 600, kWidth);
        ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        std::vector<Bytes> rows(static_cast<std::size_t>(layout.inPlanes), Bytes(kLineBytes));
        const std::int64_t afterSetup = AllocationsAttempted();
        Bytes stream;
        int commandNodes = 1 + kReservedCommandNodes;
        for (std::int32_t row = 0; row < 200; ++row) {
            SendRow(job, layout, {row, RowInk::kAllPlanes}, rows, stream, commandNodes);
            if (HasFailure()) return;
        }
        ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
        EXPECT_EQ(AllocationsAttempted(), afterSetup);
    }
}

}  // namespace
}  // namespace inkband::testing
