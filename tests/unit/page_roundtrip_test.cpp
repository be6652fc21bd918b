// Whole jobs of random pages through the exports, decoded again by the stream
// decoder: every stream must be well formed, every decoded plane row must be
// what an independent pixel model says the host's line should give, and every
// band must be sent under the plane list its inked planes call for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"
#include "support/page_roundtrip.h"
#include "support/plane_row_model.h"

namespace inkband::testing {
namespace {

class PageRoundTrip : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PageRoundTrip, DecodedPagesHoldEveryRowTheHostSent) {
    const ModeProfile& mode = RoundTripModes()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const int bandLines = std::get<1>(GetParam());
    constexpr int kJobs = 6;
    for (int j = 0; j < kJobs; ++j) {
        const JobShape shape{&mode, bandLines};
        const std::uint64_t seed = 0x1234'5678u * static_cast<std::uint64_t>(std::get<0>(GetParam()) + 1) +
                                   977u * static_cast<std::uint64_t>(bandLines) + static_cast<std::uint64_t>(j);
        SCOPED_TRACE("job " + std::to_string(j) + ", seed " + std::to_string(seed));
        SeededRandom random(seed);
        Bytes stream;
        std::vector<PageRows> pages;
        ASSERT_EQ(RunRandomJob(shape, random, stream, pages), "");
        EXPECT_EQ(LiveBlocks(), 0) << "blocks left after OutputClose";

        const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
        ASSERT_TRUE(decoded.ok()) << decoded.fault->message << " at " << decoded.fault->offset;
        ASSERT_EQ(decoded.pages.size(), pages.size());
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p));
            EXPECT_EQ(CheckDecodedPage(decoded.pages[p], pages[p], shape), "");
        }
    }
}

std::string RoundTripName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(RoundTripModes()[static_cast<std::size_t>(std::get<0>(info.param))].name) + "_" +
           std::to_string(std::get<1>(info.param)) + "RowsPerBand";
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, PageRoundTrip,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(RoundTripModes().size())),
                                            ::testing::Values(1, 8, 16)),
                         RoundTripName);

// The model itself against worked cases, so that a disagreement above points
// at the module and not at the model.
TEST(PlaneRowModel, AgreesWithWorkedLines) {
    HostLine ordinary{false, {0xFF, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}, 100, 10, 20};
    EXPECT_EQ(ExpectedOrdinaryRow(ordinary, 1), (Bytes{0, 0, 0, 0, 0x81}));
    HostLine edge{false, {0xFF, 0xC0}, 16, 2, 0};
    EXPECT_EQ(ExpectedOrdinaryRow(edge, 1), (Bytes{0xFF, 0xC0}));

    HostLine packed{false, {0x92, 0x40, 0x1A, 0xA9, 0x00}, 20, 0, 0};
    EXPECT_EQ(ExpectedThreeLevelRow(packed), (Bytes{0xC4, 0x01, 0xF2, 0x51}));
    HostLine withThree{false, {0x00, 0x03, 0x05, 0x54, 0x00}, 20, 0, 0};
    EXPECT_EQ(ExpectedThreeLevelRow(withThree), (Bytes{0x00, 0x00, 0x79}));
    HostLine single{false, {0x55}, 4, 0, 0};
    EXPECT_EQ(ExpectedThreeLevelRow(single), (Bytes{0x78}));

    HostLine cyan{false, {0x90, 0x12, 0x73}, 6, 0, 0};
    EXPECT_EQ(ExpectedSplitRows(7, 0, cyan), (std::array<Bytes, 2>{Bytes{0x90, 0x01, 0x43}, Bytes{0xB0, 0x11, 0x91}}));
    EXPECT_EQ(ExpectedSplitRows(10, 0, cyan), (std::array<Bytes, 2>{Bytes{0x00, 0x11, 0x01}, Bytes{0x00, 0x01, 0x02}}));
    EXPECT_EQ(ExpectedSplitRows(10, 4, cyan), (std::array<Bytes, 2>{Bytes{0x90, 0x11, 0x81}, Bytes{0x80, 0x01, 0x32}}));
    HostLine yellow{false, {0x70, 0x39, 0x51}, 6, 0, 0};
    EXPECT_EQ(ExpectedSplitRows(7, 2, yellow), (std::array<Bytes, 2>{Bytes{0xC8, 0xD0}, Bytes{0xC4, 0x40}}));
    HostLine black{false, {0x41, 0x50}, 3, 0, 0};
    EXPECT_EQ(ExpectedSplitRows(7, 3, black), (std::array<Bytes, 2>{Bytes{0x90}, Bytes{0x80}}));
    // Edge pixels outside the inked span are cleared before the split.
    HostLine magenta{false, {0x77, 0x35}, 4, 1, 1};
    EXPECT_EQ(ExpectedSplitRows(7, 1, magenta), (std::array<Bytes, 2>{Bytes{0x09, 0x10}, Bytes{0x04, 0x30}}));
}

}  // namespace
}  // namespace inkband::testing
