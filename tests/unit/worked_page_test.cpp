// The two-band page of layout 3 at 8 rows per band, call by call.
#include <gtest/gtest.h>

#include "support/job_driver.h"

namespace inkband::testing {
namespace {

TEST(WorkedPage, TwoBandsOfLayoutThree) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 16);  // four 1-bit planes
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);

    std::uint8_t black[2] = {0xFF, 0xFF};
    RasterLine row2{};
    row2.row = 2;
    row2.planeLines[3] = {black, 16, 0, 0, 0};
    std::vector<Bytes> segments;
    ASSERT_EQ(job.Produce(row2, &segments), OUTPUT_OK);
    EXPECT_EQ(segments, (std::vector<Bytes>{{0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x08}}));
    ASSERT_EQ(job.Complete(), OUTPUT_OK);

    std::uint8_t cyan[2] = {0xF0, 0x00};
    RasterLine row9{};
    row9.row = 9;
    row9.planeLines[0] = {cyan, 16, 0, 0, 0};
    ASSERT_EQ(job.Produce(row9, &segments), OUTPUT_OK);
    // Row 9 lies in band 1 (9 / 8), so band 0 goes out first, listing K alone. Its ten bytes are
    // 80 80 for rows 0 and 1, FF FF 80 for row 2 (257 - 255 = 2 times FF, then the end code) and
    // five 80s.
    EXPECT_EQ(segments, (std::vector<Bytes>{
                            {0x1B, 0x28, 0x4C, 0x01, 0x00, 0x4B},
                            {0x1B, 0x28, 0x46, 0x0A, 0x00, 0x80, 0x80, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
                        }));
    ASSERT_EQ(job.Complete(), OUTPUT_OK);

    ASSERT_EQ(job.Flush(&segments), OUTPUT_OK);
    // Row 9 is slot 1: 80, then 00 F0 80, its blank second byte dropped. The list names four
    // planes, so M, Y and K follow as zero-length blocks.
    EXPECT_EQ(segments, (std::vector<Bytes>{
                            {0x1B, 0x28, 0x4C, 0x04, 0x00, 0x43, 0x4D, 0x59, 0x4B},
                            {0x1B, 0x28, 0x46, 0x0A, 0x00, 0x80, 0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
                            {0x1B, 0x28, 0x46, 0x00, 0x00},
                            {0x1B, 0x28, 0x46, 0x00, 0x00},
                            {0x1B, 0x28, 0x46, 0x00, 0x00},
                        }));
    EXPECT_EQ(job.Complete(), OUTPUT_OK);
}

}  // namespace
}  // namespace inkband::testing
