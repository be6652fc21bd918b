// Job setup and page setup: what OutputInitTwo keeps, and the layout, plane
// depths, buffers and rows per band that OutputInitPart prepares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "context/call_order.h"
#include "context/output_context.h"
#include "job/job_setup.h"
#include "platform/allocation.h"
#include "raster/level_split.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

const Bytes kEmptyRasterBlock = {0x1B, 0x28, 0x46, 0x00, 0x00};

// Needs an open job, since it goes through the context. In the tests below it reads 1 after
// opening, 2 after job setup, 3 after page setup and 10 after the page setup of a variant job.
std::int16_t StateOf(const Job& job) { return job.context()->callState->state; }

// The line buffer of output plane `plane` holds `size` bytes, zero-filled.
// Filling them all proves the size under the sanitizer build.
void ExpectLineBuffer(const OutputContext& context, int plane, std::int32_t size) {
    SCOPED_TRACE("line buffer of plane " + std::to_string(plane));
    // In a split layout the output planes outnumber the input planes (ten from five in layouts 7
    // and 10), so an output plane's depth comes from the table. Elsewhere output plane i has the
    // depth of input plane i.
    const std::int16_t shift = IsSplitLayout(context.layoutCode) ? OutShiftTable[plane]
                                                                 : context.planes[plane].pixelShift;
    // The buffer is one byte longer than the row: 100 pixels at shift 1 take 50 bytes, so 51 are
    // expected, and a line width of 0 still leaves 1.
    EXPECT_EQ(LineBytes(context.lineWidth, shift) + 1, size);
    std::uint8_t* buffer = context.lineBuffers[plane];
    ASSERT_NE(buffer, nullptr);
    // This must run before the fill below, which would overwrite whatever page setup left in the
    // buffer.
    EXPECT_TRUE(std::all_of(buffer, buffer + size, [](std::uint8_t byte) { return byte == 0; }));
    std::memset(buffer, 0xA5, static_cast<std::size_t>(size));
    // Puts the buffer back to zero, the state in which page setup handed it over.
    std::memset(buffer, 0, static_cast<std::size_t>(size));
}

TEST(LineBytes, RowOfPixelsAtEachDepth) {
    // A byte holds 2^shift pixels and a part-filled byte counts in full: 100 pixels at shift 3 are
    // 12.5 bytes, hence 13.
    EXPECT_EQ(LineBytes(100, 3), 13);  // 1 bit per pixel
    EXPECT_EQ(LineBytes(100, 2), 25);  // 2 bits
    EXPECT_EQ(LineBytes(100, 1), 50);  // 4 bits
    // 13 bytes have room for 104 one-bit pixels, so 101 still fits and 105 needs a fourteenth
    // byte.
    EXPECT_EQ(LineBytes(101, 3), 13);
    EXPECT_EQ(LineBytes(105, 3), 14);
    for (const std::int16_t shift : {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}}) EXPECT_EQ(LineBytes(0, shift), 0);
    // Rounding up adds 1 to the width before halving it. 32767 + 1 no longer fits in 16 signed
    // bits, while in 32 bits it gives 32768 / 2 = 16384.
    EXPECT_EQ(LineBytes(32767, 1), 16384);  // computed in 32 bits
}

// The vector lengths are expectations too: pixelShift has one entry per input plane and
// lineBufferBytes one per output plane. packThree must be as long as pixelShift, because the test
// indexes both with the same counter and checks just the length of pixelShift.
struct PlaneSetupCase {
    const char* why;
    ModeCodes mode;
    std::int16_t lineWidth;
    std::int16_t layout;
    std::vector<std::int16_t> pixelShift;  // per input plane
    std::vector<bool> packThree;           // per input plane
    std::vector<std::int32_t> lineBufferBytes;  // per output plane
};

// Buffer sizes follow from width and depth: at width 100, shift 2 gives 25 + 1 = 26 bytes and
// shift 3 gives 13 + 1 = 14. In the ten-plane layouts all five inputs have shift 1, yet the
// outputs are a mix of 51 and 26.
TEST(PageSetup, DepthsAndLineBuffersOfThePlanes) {
    const PlaneSetupCase cases[] = {
        {"layout 3, row 3: 4, 4, 2, 1 bits", {.quality = 5}, 100, 3, {1, 1, 2, 3}, {0, 0, 0, 0}, {51, 51, 26, 14}},
        {"layout 4 by rule 2: packed 2-bit planes", {.quality = 10, .inkB = 1}, 100, 4, {2, 2, 3, 2}, {true, true, false, true},
         {26, 26, 14, 26}},
        {"layout 1", {.quality = 10, .media = 7, .inkA = 1}, 100, 1, {3}, {0}, {14}},
        {"layout 5 by rule 6", {.quality = 10, .inkC = 2}, 100, 5, {2, 2, 3, 3, 2}, {true, true, false, false, true},
         {26, 26, 14, 14, 26}},
        {"layout 10: ten output planes of 4 and 2 bits", {.quality = 10, .media = 42, .inkA = 1}, 100, 10,
         {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {51, 51, 26, 26, 51, 51, 51, 26, 26, 51}},
        {"layout 7", {.quality = 0, .media = 51}, 100, 7, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0},
         {51, 51, 26, 26, 51, 51, 51, 26, 26, 51}},
        {"line width 0", {.quality = 5}, 0, 3, {1, 1, 2, 3}, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"line width 0, layout 10", {.quality = 20, .media = 51, .inkA = 1}, 0, 10, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const PlaneSetupCase& c : cases) {
        SCOPED_TRACE(c.why);
        Job job;
        const SetupBlock setup = MakeSetup(c.mode, 300, c.lineWidth);
        ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        const OutputContext& context = *job.context();
        ASSERT_EQ(context.layoutCode, c.layout);
        // The counts are asserted, not just expected, because the loops below index the expected
        // vectors up to the context's counts. A larger count would read past their ends.
        ASSERT_EQ(context.inPlaneCount, static_cast<std::int16_t>(c.pixelShift.size()));
        ASSERT_EQ(context.outPlaneCount, static_cast<std::int16_t>(c.lineBufferBytes.size()));
        for (int i = 0; i < context.inPlaneCount; ++i) {
            EXPECT_EQ(context.planes[i].pixelShift, c.pixelShift[static_cast<std::size_t>(i)]) << "plane " << i;
            // packThree does not follow from the depth alone: the shift 2 plane of layout 3 has it
            // false, while those of layouts 4 and 5 have it true.
            EXPECT_EQ(context.planes[i].packThree, c.packThree[static_cast<std::size_t>(i)]) << "plane " << i;
        }
        for (int i = 0; i < context.outPlaneCount; ++i) {
            ExpectLineBuffer(context, i, c.lineBufferBytes[static_cast<std::size_t>(i)]);
        }
    }
}

// Every band and carry buffer holds exactly an empty raster block, saved, and
// the page's bookkeeping starts from nothing; also on a second page, after a
// first one that used all of it.
// Every page starts afresh: after a page that sent a header, chose a plane
// list, skipped bands and left a blank band counted at its end, the next page
// gets fresh buffers and sends exactly the bytes the first one sent.
TEST(PageSetup, FreshBuffersAndBookkeepingOnEveryPage) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 10, .media = 42, .inkA = 1}, 300, 100);  // layout 10
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    std::vector<Bytes> pages;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Command nodes are left out of the count because the job keeps them from page to page.
        // What remains can be compared before setup, after setup and after the page end.
        const std::int64_t before = LiveBlocks() - CommandNodeBlocks(*job.context());
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        // 30 is three buffers for each of the ten output planes of layout 10.
        EXPECT_EQ(LiveBlocks(), before + CommandNodeBlocks(*job.context()) + 30)
            << "a line, band and carry buffer per output plane";
        EXPECT_EQ(StateOf(job), kStatePageSetUp);

        // Built anew for each page, since the module may rewrite the host's rows and changed ink
        // would make the second stream differ. 16 pixels at 4 bits fill the 8 bytes; plane 3 has a
        // line but no ink.
        std::uint8_t ink[5][8] = {{0xFF, 0xFF}, {0x77}, {0, 0x30}, {}, {0x11}};
        RasterLine line{};
        for (int p = 0; p < 5; ++p) line.planeLines[p] = {ink[p], 16, 0, 0, 0};
        Bytes stream;
        // At 300 the bands have 8 rows, so row 3 lies in band 0 and row 40 in band 5, with four
        // empty bands between them to skip. The blank row 60 lies in band 7.
        line.row = 3;
        ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK);
        line.row = 40;
        ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK);
        RasterLine blank{};
        blank.row = 60;
        ASSERT_EQ(job.SendRow(blank, stream), OUTPUT_OK);
        ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
        EXPECT_EQ(LiveBlocks() - CommandNodeBlocks(*job.context()), before)
            << "the page end releases the page's buffers (the job keeps its command nodes)";
        pages.push_back(stream);
    }
    // Asserted so that taking the first three bytes below stays inside the stream.
    ASSERT_GE(pages[0].size(), 12u);
    EXPECT_EQ(Bytes(pages[0].begin(), pages[0].begin() + 3), (Bytes{0x1B, 0x28, 0x49})) << "the page header first";
    // A header flag, plane list or skip count carried over from page 0 would show here as a
    // missing or changed byte.
    EXPECT_EQ(pages[1], pages[0]);
}

// The page's block decides the rows per band; variantFlag 1 in the page block
// of an ordinary job gives 8, whatever the resolution.
TEST(PageSetup, RowsPerBand) {
    struct Case {
        std::int16_t resolution;
        std::int16_t variantFlag;
        std::int16_t bandLines;
    };
    // Without the variant flag 300 gives 8 rows, 600 gives 16 and the other resolutions listed, 0
    // included, give 1. A variantFlag of 2 has the same effect as 0: 600 still gives 16.
    const Case cases[] = {{300, 0, 8}, {600, 0, 16}, {360, 0, 1}, {0, 0, 1}, {720, 0, 1},
                          {1200, 0, 1}, {600, 1, 8}, {360, 1, 8}, {300, 1, 8}, {600, 2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE("resolution " + std::to_string(c.resolution) + ", variantFlag " + std::to_string(c.variantFlag));
        Job job;
        // The job's own block says 360, which by itself would mean 1 row per band, so an 8 or 16
        // below can come just from the page's block. Its variant flag is 0, which lets page setup
        // run to the end.
        ASSERT_EQ(job.InitTwo(MakeSetup({.quality = 15}, 360, 16)), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(MakeSetup({.quality = 15}, c.resolution, 16, c.variantFlag)), OUTPUT_OK);
        EXPECT_EQ(job.context()->bandLines, c.bandLines);
        EXPECT_EQ(job.context()->variantMode, c.variantFlag == 1 ? 1 : 0);
        EXPECT_EQ(StateOf(job), 3);
    }
}

// The page takes quality, media and line width from the job; the ink modes
// from its own block.
TEST(PageSetup, PageBlockGivesOnlyInkModesResolutionAndVariant) {
    Job job;
    ASSERT_EQ(job.InitTwo(MakeSetup({.quality = 10}, 300, 100)), OUTPUT_OK);  // layout 3
    // Quality, media and line width all differ from the job's. Were the width taken from here,
    // plane 0 would need 1000 / 4 + 1 = 251 bytes instead of 26.
    SetupBlock page = MakeSetup({.quality = 0, .media = 51, .inkC = 1}, 300, 1000);
    ASSERT_EQ(job.InitPart(page), OUTPUT_OK);
    const OutputContext& context = *job.context();
    EXPECT_EQ(context.layoutCode, 5) << "row 2, class 0 with inkModeC 1";
    ASSERT_EQ(context.outPlaneCount, 5);
    ExpectLineBuffer(context, 0, 26);  // 100 pixels at 2 bits, not 1000
    ExpectLineBuffer(context, 2, 14);
}

// Page setup accepts a mode without a layout, whereas job setup refuses one. The job gets through
// with inkModeA 1 and the page's block then takes that away.
TEST(PageSetup, PageWithoutLayoutHasNoPlanes) {
    Job job;
    // Row 1, class 1: layout 1 only by rule 1 (inkModeA 1).
    ASSERT_EQ(job.InitTwo(MakeSetup({.quality = 15, .media = 8, .inkA = 1}, 300, 100)), OUTPUT_OK);
    const std::int64_t before = LiveBlocks();
    ASSERT_EQ(job.InitPart(MakeSetup({.quality = 15, .media = 8}, 600, 100)), OUTPUT_OK);
    const OutputContext& context = *job.context();
    EXPECT_EQ(context.layoutCode, 0);
    EXPECT_EQ(context.outPlaneCount, 0);
    EXPECT_EQ(context.inPlaneCount, 0);
    // The band buffer count is 1 and the rows per band still follow the resolution, even though
    // there is no plane to use them.
    EXPECT_EQ(context.bandBufferCount, 1);
    EXPECT_EQ(context.bandLines, 16);
    EXPECT_EQ(StateOf(job), 3);
    // Page setup may add command nodes for the job, so they are subtracted; a page buffer would
    // still show up as a difference.
    EXPECT_EQ(LiveBlocks() - CommandNodeBlocks(context), before) << "no buffers";
}

TEST(PageSetup, VariantJobStopsAfterTheLayout) {
    Job job;
    ASSERT_EQ(job.InitTwo(MakeSetup({.quality = 10}, 300, 100, 1)), OUTPUT_OK);
    OutputContext& context = *job.context();
    EXPECT_EQ(context.variantMode, 1);
    // Planted by hand so that the zero expected below proves that page setup clears it, even on
    // this shortened path.
    context.pendingSkip = 7;
    const std::int64_t before = LiveBlocks();
    // The page block's inkModeC turns layout 3 into 5.
    ASSERT_EQ(job.InitPart(MakeSetup({.quality = 10, .inkC = 1}, 600, 100, 1)), OUTPUT_OK);
    // A variant job ends page setup in state 10, not in the 3 of an ordinary page.
    EXPECT_EQ(StateOf(job), 10);
    EXPECT_EQ(context.layoutCode, 5);
    EXPECT_EQ(context.outPlaneCount, 5);
    EXPECT_EQ(context.inPlaneCount, 5);
    EXPECT_EQ(context.pendingSkip, 0);
    EXPECT_EQ(context.bandBufferCount, 0);
    // An ordinary job would get 8 rows from a page block with variantFlag 1; here setup stops
    // before the rows per band are chosen.
    EXPECT_EQ(context.bandLines, 0);
    // Command nodes are not subtracted here, so the check also demands that setup added none of
    // them.
    EXPECT_EQ(LiveBlocks(), before) << "no buffers";
    // Goes through all the plane slots, not just the five in use, so a buffer left in a spare slot
    // would be noticed too.
    for (int i = 0; i < OUTPUT_MAX_PLANES; ++i) {
        EXPECT_EQ(context.planes[i].chain.base, nullptr);
        EXPECT_EQ(context.carry[i].base, nullptr);
        EXPECT_EQ(context.lineBuffers[i], nullptr);
    }
}

TEST(JobSetup, KeepsCopiesOnlyFromABlockOfTheRightSize) {
    Job job;
    // The calls below change this same context in place, so the reference shows the state after
    // each of them.
    const OutputContext& context = *job.context();
    // Right size, no layout (row 0, class 7): refused, but the copies are made.
    EXPECT_EQ(job.InitTwo(MakeSetup({.quality = 20, .media = 42}, 300, 77)), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(context.qualityCode, 20);
    EXPECT_EQ(context.mediaCode, 42);
    EXPECT_EQ(context.lineWidth, 77);
    EXPECT_EQ(StateOf(job), 1);

    // Its codes and width differ from the 20, 42 and 77 kept above, so a copy made from a block of
    // the wrong size would be seen.
    const SetupBlock good = MakeSetup({.quality = 10, .media = 7}, 300, 100);
    // The size has to match exactly: a block one byte too long is refused just like a short one,
    // and before anything is copied from it.
    for (const int size : {0, 389, 391, 780, 65535}) {
        SCOPED_TRACE("size " + std::to_string(size));
        EXPECT_EQ(job.InitTwo(good, static_cast<std::uint16_t>(size)), OUTPUT_BAD_ARGUMENT);
        EXPECT_EQ(context.qualityCode, 20);
        EXPECT_EQ(context.mediaCode, 42);
        EXPECT_EQ(context.lineWidth, 77);
        EXPECT_EQ(context.variantMode, 0);
        EXPECT_EQ(StateOf(job), 1);
    }

    // A refusal leaves the job in state 1, so the same job can still be set up with a good block.
    EXPECT_EQ(job.InitTwo(good), OUTPUT_OK);
    EXPECT_EQ(context.qualityCode, 10);
    EXPECT_EQ(context.mediaCode, 7);
    EXPECT_EQ(context.lineWidth, 100);
    EXPECT_EQ(StateOf(job), 2);
}

TEST(JobSetup, ModeWithoutLayoutIsRefused) {
    // Quality 15 with media 8 is refused here because inkModeA is not set; with inkModeA 1 the
    // same pair is accepted, as PageWithoutLayoutHasNoPlanes relies on.
    for (const ModeCodes mode : {ModeCodes{}, ModeCodes{.quality = 0, .media = 50}, ModeCodes{.quality = 15, .media = 8},
                                 ModeCodes{.quality = 10, .media = 40}}) {
        Job job;
        EXPECT_EQ(job.InitTwo(MakeSetup(mode, 300, 100)), OUTPUT_BAD_ARGUMENT)
            << "qualityCode " << mode.quality << ", mediaCode " << mode.media;
        EXPECT_EQ(StateOf(job), 1);
    }
}

TEST(JobSetup, NullSetupBlockIsRefused) {
    Job job;
    // The size passed is the right one, which leaves the null pointer as the reason for the
    // refusal.
    EXPECT_EQ(OutputInitTwo(job.handle(), nullptr, OUTPUT_SETUP_SIZE), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(StateOf(job), 1);
    ASSERT_EQ(job.InitTwo(MakeSetup({.quality = 15}, 300, 16)), OUTPUT_OK);
    EXPECT_EQ(OutputInitPart(job.handle(), nullptr), OUTPUT_BAD_ARGUMENT);
    // The failed page setup does not undo the job setup: the job is still in state 2, waiting for
    // a page.
    EXPECT_EQ(StateOf(job), 2);
}

}  // namespace
}  // namespace inkband::testing
