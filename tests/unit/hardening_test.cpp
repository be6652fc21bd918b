// Input from outside that the module refuses or survives: every case ends in
// a documented result code, changes nothing the host can see, and leaves the
// job usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

// Four 1-bit planes (C, M, Y, K), 8 rows per band.
SetupBlock FourPlanes(std::int16_t lineWidth, std::int16_t resolution = 300) {
    return MakeSetup({.quality = 15}, resolution, lineWidth);
}

std::int16_t CallState(Job& job) { return job.context()->callState->state; }

// A row whose plane 3 carries `bytes`, every other plane blank.
RasterLine BlackRow(std::int32_t row, std::vector<std::uint8_t>& bytes, std::int16_t right, std::int16_t left = 0,
                    std::int16_t trim = 0) {
    RasterLine line{};
    line.row = row;
    line.planeLines[3] = {bytes.data(), right, left, trim, 0};
    return line;
}

struct RowCase {
    const char* name;
    std::int16_t right;
    std::int16_t left;
    std::int16_t trim;
    std::int16_t expected;
};

class PlaneLineRange : public ::testing::TestWithParam<RowCase> {};

TEST_P(PlaneLineRange, IsRefusedOrTakenWithoutTouchingAnythingOutside) {
    const RowCase& c = GetParam();
    Job job;
    const SetupBlock setup = FourPlanes(64);
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    std::vector<std::uint8_t> bytes(8, 0xA5);
    RasterLine line = BlackRow(0, bytes, c.right, c.left, c.trim);
    OutputList* list = reinterpret_cast<OutputList*>(0x1);
    EXPECT_EQ(OutputProduceTwo(job.handle(), &line, &list), c.expected);
    if (c.expected != OUTPUT_OK) {
        EXPECT_EQ(list, reinterpret_cast<OutputList*>(0x1)) << "list-out written on a refused row";
        EXPECT_EQ(CallState(job), 3);
        EXPECT_EQ(job.context()->headerState, 0);
        // The job goes on with a good row.
        RasterLine good = BlackRow(0, bytes, 64);
        Bytes stream;
        EXPECT_EQ(job.SendRow(good, stream), OUTPUT_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, PlaneLineRange,
    ::testing::Values(RowCase{"right_at_line_width", 64, 0, 0, OUTPUT_OK},
                      RowCase{"right_past_line_width", 65, 0, 0, OUTPUT_BAD_ARGUMENT},
                      RowCase{"trim_brings_end_back_inside", 70, 0, 6, OUTPUT_OK},
                      RowCase{"negative_left", 16, -8, 0, OUTPUT_BAD_ARGUMENT},
                      RowCase{"right_below_left", 8, 16, 0, OUTPUT_BAD_ARGUMENT},
                      RowCase{"negative_trim", 16, 0, -4, OUTPUT_BAD_ARGUMENT},
                      RowCase{"trim_larger_than_range_is_blank", 12, 10, 5, OUTPUT_OK},
                      RowCase{"trim_past_pixel_zero_is_blank", 3, 0, 5, OUTPUT_OK}),
    [](const ::testing::TestParamInfo<RowCase>& paramInfo) { return paramInfo.param.name; });

TEST(Hardening, RowsMustIncreaseStrictlyFromZero) {
    Job job;
    const SetupBlock setup = FourPlanes(64);
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    std::vector<std::uint8_t> bytes(8, 0x11);
    Bytes stream;
    RasterLine negative = BlackRow(-1, bytes, 64);
    EXPECT_EQ(job.Produce(negative), OUTPUT_BAD_ARGUMENT);
    RasterLine row5 = BlackRow(5, bytes, 64);
    ASSERT_EQ(job.SendRow(row5, stream), OUTPUT_OK);
    for (const std::int32_t row : {5, 4, 0}) {
        RasterLine again = BlackRow(row, bytes, 64);
        EXPECT_EQ(job.Produce(again), OUTPUT_BAD_ARGUMENT) << "row " << row;
        EXPECT_EQ(CallState(job), 3);
    }
    RasterLine row6 = BlackRow(6, bytes, 64);
    EXPECT_EQ(job.SendRow(row6, stream), OUTPUT_OK);
    // A new page starts counting from 0 again.
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    RasterLine row0 = BlackRow(0, bytes, 64);
    EXPECT_EQ(job.SendRow(row0, stream), OUTPUT_OK);
}

// Wide noisy rows of 4-bit planes at 16 rows per band need more than the
// usual 62464-byte band buffer; past a 16-bit payload the row is refused.
TEST(Hardening, WideNoisyBandsFitTheirBuffersOrAreRefused) {
    const SetupBlock setup = MakeSetup({.quality = 10, .media = 15}, 600, 8000);  // layout 8, planes 4-bit
    const std::int32_t lineBytes = 4000;
    std::mt19937 random(7);
    auto noise = [&] {
        std::vector<std::uint8_t> line(lineBytes);
        for (auto& byte : line) byte = static_cast<std::uint8_t>(random() | 1);
        return line;
    };
    {
        Job job;
        ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        Bytes stream;
        std::vector<std::vector<std::uint8_t>> rows;
        for (int row = 0; row < 16; ++row) {
            rows.push_back(noise());
            RasterLine line{};
            line.row = row;
            line.planeLines[0] = {rows.back().data(), 8000, 0, 0, 0};
            ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK) << "row " << row;
        }
        ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
        const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
        ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
        for (int row = 0; row < 16; ++row) EXPECT_EQ(decoded.pages[0].Row('C', row), rows[static_cast<std::size_t>(row)]);
    }
    {
        const SetupBlock wide = MakeSetup({.quality = 10, .media = 15}, 600, 16000);
        Job job;
        ASSERT_EQ(job.InitTwo(wide), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(wide), OUTPUT_OK);
        Bytes stream;
        std::vector<std::vector<std::uint8_t>> rows;
        int accepted = 0;
        for (int row = 0; row < 16; ++row) {
            std::vector<std::uint8_t> line = noise();
            line.resize(8000);
            for (auto& byte : line) byte = static_cast<std::uint8_t>(random() | 1);
            rows.push_back(line);
            RasterLine raster{};
            raster.row = row;
            raster.planeLines[0] = {rows.back().data(), 16000, 0, 0, 0};
            const std::int16_t result = job.SendRow(raster, stream);
            if (result != OUTPUT_OK) {
                EXPECT_EQ(result, OUTPUT_BAD_ARGUMENT);
                EXPECT_EQ(CallState(job), 3);
                break;
            }
            ++accepted;
        }
        EXPECT_GT(accepted, 0);
        EXPECT_LT(accepted, 16);
        ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
        const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
        ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
        for (int row = 0; row < accepted; ++row) {
            EXPECT_EQ(decoded.pages[0].Row('C', row), rows[static_cast<std::size_t>(row)]);
        }
    }
}

// A page whose own block has no layout: rows and the page end terminate and
// send the page header alone.
TEST(Hardening, PageWithoutLayoutSendsOnlyTheHeader) {
    Job job;
    ASSERT_EQ(job.InitTwo(MakeSetup({.quality = 15, .media = 8, .inkA = 1}, 300, 64)), OUTPUT_OK);  // layout 1
    ASSERT_EQ(job.InitPart(MakeSetup({.quality = 15, .media = 8}, 300, 64)), OUTPUT_OK);           // layout 0
    EXPECT_EQ(job.context()->outPlaneCount, 0);
    Bytes stream;
    RasterLine row{};
    for (const std::int32_t number : {0, 9, 400}) {
        row.row = number;
        ASSERT_EQ(job.SendRow(row, stream), OUTPUT_OK);
    }
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
    EXPECT_EQ(stream, (Bytes{0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x08}));
}

// Rows of 32765 pixels and more in the split layouts: the declared output
// width no longer fits 16 bits, yet every pixel goes out.
TEST(Hardening, SplitRowsAtTheWidestLineWidth) {
    const SetupBlock setup = MakeSetup({.quality = 10, .media = 42, .inkA = 1}, 360, 32767);  // layout 10
    Job job;
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    const std::int16_t widths[] = {32765, 32766, 32767};
    Bytes stream;
    for (const std::int16_t width : widths) {
        std::vector<std::uint8_t> levels(16384, 0x44);  // level 4 everywhere
        RasterLine row{};
        row.row = width - 32765;
        row.planeLines[2] = {levels.data(), width, 0, 0, 0};
        ASSERT_EQ(job.SendRow(row, stream), OUTPUT_OK) << width;
    }
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
    // Plane 2 (Y, 2-bit) gets code 2 for level 4: pixels 0..width-1 are 10b.
    for (const std::int16_t width : widths) {
        const std::vector<std::uint8_t> rowBytes = decoded.pages[0].Row('Y', width - 32765);
        ASSERT_EQ(rowBytes.size(), static_cast<std::size_t>((width + 3) / 4)) << width;
        EXPECT_EQ(rowBytes.front(), 0xAA);
        const int pixelsInLast = width % 4 == 0 ? 4 : width % 4;
        EXPECT_EQ(rowBytes.back(), static_cast<std::uint8_t>(0xAA & (0xFF << (8 - 2 * pixelsInLast))));
    }
}

TEST(Hardening, ZeroOrNegativeLineWidthTakesOnlyBlankRows) {
    const std::int16_t lineWidths[] = {0, -1, -32768};
    for (const std::int16_t lineWidth : lineWidths) {
        Job job;
        const SetupBlock setup = FourPlanes(lineWidth);
        ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        std::vector<std::uint8_t> bytes(8, 0xFF);
        RasterLine inked = BlackRow(0, bytes, 8);
        EXPECT_EQ(job.Produce(inked), OUTPUT_BAD_ARGUMENT) << lineWidth;
        Bytes stream;
        RasterLine blank{};
        EXPECT_EQ(job.SendRow(blank, stream), OUTPUT_OK);
        EXPECT_EQ(job.EndPage(stream), OUTPUT_OK);
        EXPECT_EQ(stream.size(), 12u);
    }
}

TEST(Hardening, NullArgumentsAreRefused) {
    Job job;
    const SetupBlock setup = FourPlanes(64);
    OutputList* list = nullptr;
    RasterLine line{};
    EXPECT_EQ(OutputInitTwo(nullptr, setup.data(), OUTPUT_SETUP_SIZE), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputInitTwo(job.handle(), nullptr, OUTPUT_SETUP_SIZE), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(CallState(job), 1);
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    EXPECT_EQ(OutputInitPart(nullptr, setup.data()), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputInitPart(job.handle(), nullptr), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(CallState(job), 2);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    EXPECT_EQ(OutputProduceTwo(nullptr, &line, &list), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputProduceTwo(job.handle(), nullptr, &list), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputProduceTwo(job.handle(), &line, nullptr), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputProduce(nullptr), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputComplete(nullptr), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputFlush(nullptr, &list), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputFlush(job.handle(), nullptr), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputFormFeed(nullptr, &list, 0), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(OutputFormFeed(job.handle(), nullptr, 0), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(CallState(job), 3);
    EXPECT_EQ(list, nullptr);
    OutputClose(nullptr);
    EXPECT_EQ(OutputOpen(nullptr), OUTPUT_OPEN_FAILED);
}

// The second row of the small page: a plane list and a skip of more than
// 4 x 32767 blank bands, split in five commands: more command nodes than a
// page setup makes the job hold, so the call appends some.
constexpr std::int32_t kFarRow = 8 * (4 * 32767 + 8);

// A page of three rows whose second row opens a far band.
Bytes PrintSmallPage(Job& job) {
    const SetupBlock setup = FourPlanes(64);
    std::vector<std::uint8_t> black(8, 0x3C);
    std::vector<std::uint8_t> cyan(8, 0xC3);
    Bytes stream;
    RasterLine first = BlackRow(1, black, 64);
    RasterLine second{};
    second.row = kFarRow;
    second.planeLines[0] = {cyan.data(), 64, 0, 0, 0};
    RasterLine third = BlackRow(kFarRow + 1, black, 64);
    if (job.InitPart(setup) != OUTPUT_OK || job.SendRow(first, stream) != OUTPUT_OK ||
        job.SendRow(second, stream) != OUTPUT_OK || job.SendRow(third, stream) != OUTPUT_OK ||
        job.EndPage(stream) != OUTPUT_OK) {
        ADD_FAILURE() << "small page failed";
    }
    return stream;
}

TEST(Hardening, FailedCommandNodeRollsTheCallBack) {
    Bytes expected;
    {
        Job job;
        ASSERT_EQ(job.InitTwo(FourPlanes(64)), OUTPUT_OK);
        expected = PrintSmallPage(job);
    }
    Job job;
    ASSERT_EQ(job.InitTwo(FourPlanes(64)), OUTPUT_OK);
    const SetupBlock setup = FourPlanes(64);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    std::vector<std::uint8_t> black(8, 0x3C);
    std::vector<std::uint8_t> cyan(8, 0xC3);
    Bytes stream;
    RasterLine first = BlackRow(1, black, 64);
    ASSERT_EQ(job.SendRow(first, stream), OUTPUT_OK);
    RasterLine second{};
    second.row = kFarRow;
    second.planeLines[0] = {cyan.data(), 64, 0, 0, 0};
    // The plane list and the first skips take the nodes the job holds; the
    // next skip needs a new node.
    FailAllocationNumber(1);
    OutputList* list = reinterpret_cast<OutputList*>(0x1);
    EXPECT_EQ(OutputProduceTwo(job.handle(), &second, &list), OUTPUT_NO_MEMORY);
    FailAllocationNumber(0);
    EXPECT_EQ(list, reinterpret_cast<OutputList*>(0x1));
    EXPECT_EQ(CallState(job), 3);
    ASSERT_EQ(job.SendRow(second, stream), OUTPUT_OK);
    RasterLine third = BlackRow(kFarRow + 1, black, 64);
    ASSERT_EQ(job.SendRow(third, stream), OUTPUT_OK);
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
    EXPECT_EQ(stream, expected);
}

// A multi-page job run once for every allocation index, with that one
// allocation failing: every call ends with a documented code and nothing
// leaks.
TEST(Hardening, AllocationFailureSweepOverAWholeJob) {
    const std::int64_t before = LiveBlocks();
    std::int64_t runs = 0;
    for (std::int64_t failing = 1;; ++failing) {
        ++runs;
        FailAllocationNumber(failing);
        const std::int64_t attemptsBefore = AllocationsAttempted();
        {
            OutputContext* handle = nullptr;
            const std::int32_t opened = OutputOpen(&handle);
            if (opened == OUTPUT_OPEN_OK) {
                const SetupBlock setup = FourPlanes(64);
                EXPECT_EQ(OutputInitTwo(&handle, setup.data(), OUTPUT_SETUP_SIZE), OUTPUT_OK);
                std::vector<std::uint8_t> black(8, 0x3C);
                for (int page = 0; page < 2; ++page) {
                    std::int16_t result = OutputInitPart(&handle, setup.data());
                    if (result == OUTPUT_NO_MEMORY) result = OutputInitPart(&handle, setup.data());
                    ASSERT_EQ(result, OUTPUT_OK);
                    for (const std::int32_t row : {1, 40, 41}) {
                        RasterLine line = BlackRow(row, black, 64);
                        OutputList* list = nullptr;
                        result = OutputProduceTwo(&handle, &line, &list);
                        if (result == OUTPUT_NO_MEMORY) result = OutputProduceTwo(&handle, &line, &list);
                        ASSERT_EQ(result, OUTPUT_OK);
                        ASSERT_EQ(OutputComplete(&handle), OUTPUT_OK);
                    }
                    OutputList* list = nullptr;
                    result = OutputFlush(&handle, &list);
                    if (result == OUTPUT_NO_MEMORY) result = OutputFlush(&handle, &list);
                    ASSERT_EQ(result, OUTPUT_OK);
                    ASSERT_EQ(OutputComplete(&handle), OUTPUT_OK);
                }
                OutputClose(&handle);
            } else {
                EXPECT_EQ(opened, OUTPUT_OPEN_FAILED);
                EXPECT_EQ(handle, nullptr);
            }
        }
        EXPECT_EQ(LiveBlocks(), before) << "allocation " << failing;
        if (AllocationsAttempted() - attemptsBefore < failing) break;  // nothing failed: the sweep is done
    }
    FailAllocationNumber(0);
    // Open (5 blocks) and two pages of 4 planes (3 blocks a plane) at the least.
    EXPECT_GT(runs, 5 + 2 * 12);
}

// A page block with the variant flag in an ordinary job: its flush hands
// back an empty list and leaves the call order where it was. An OutputProduce
// and OutputComplete after it must not recycle that page end, which would
// release the page's buffers under the rows still to come.
TEST(Hardening, StalePageEndIsNotRecycledAfterOutputProduce) {
    Job job;
    ASSERT_EQ(job.InitTwo(FourPlanes(64)), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(MakeSetup({.quality = 15}, 300, 64, 1)), OUTPUT_OK);
    std::vector<Bytes> segments;
    ASSERT_EQ(job.Flush(&segments), OUTPUT_OK);
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(CallState(job), 3);
    ASSERT_EQ(OutputProduce(job.handle()), OUTPUT_OK);
    ASSERT_EQ(job.Complete(), OUTPUT_OK);
    std::vector<std::uint8_t> black(8, 0x3C);
    RasterLine row = BlackRow(0, black, 64);
    Bytes stream;
    ASSERT_EQ(job.SendRow(row, stream), OUTPUT_OK);
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    ASSERT_TRUE(decoded.ok());
}

TEST(Hardening, ClosingMidPageReleasesEverything) {
    const std::int64_t before = LiveBlocks();
    for (int stopAfter = 0; stopAfter < 4; ++stopAfter) {
        OutputContext* handle = nullptr;
        ASSERT_EQ(OutputOpen(&handle), OUTPUT_OPEN_OK);
        const SetupBlock setup = FourPlanes(64);
        ASSERT_EQ(OutputInitTwo(&handle, setup.data(), OUTPUT_SETUP_SIZE), OUTPUT_OK);
        ASSERT_EQ(OutputInitPart(&handle, setup.data()), OUTPUT_OK);
        std::vector<std::uint8_t> black(8, 0x3C);
        int calls = 0;
        for (const std::int32_t row : {1, 40, 41}) {
            if (calls++ == stopAfter) break;
            RasterLine line = BlackRow(row, black, 64);
            OutputList* list = nullptr;
            ASSERT_EQ(OutputProduceTwo(&handle, &line, &list), OUTPUT_OK);
            // Closing between a producing call and its OutputComplete.
            if (calls == 2 && stopAfter == 2) break;
            ASSERT_EQ(OutputComplete(&handle), OUTPUT_OK);
        }
        OutputClose(&handle);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(LiveBlocks(), before) << "stopped after " << stopAfter;
    }
}

}  // namespace
}  // namespace inkband::testing
