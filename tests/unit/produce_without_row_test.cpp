// OutputProduce moves the call order as a row would but produces nothing, so
// the OutputComplete that must follow it has nothing to recycle, whatever the
// row before did. After a new band in particular, recycling again would
// replace the new band's first rows with the emptied carry buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

struct PageStep {
    bool newPage = false;  // OutputInitPart (after ending the page before)
    std::int32_t row = 0;
    int plane = 0;
    Bytes data;
};

PageStep NewPage() { return PageStep{true, 0, 0, {}}; }

// Layout 3 (C M Y K, 1 bit per pixel) at 8 rows per band. The rows cover every
// action a row can take: first row in band 0, row in the pending band, new
// band, new band across a gap, and a page whose first row lies beyond band 0.
const std::vector<PageStep> kSteps = {
    NewPage(),
    {false, 3, 3, {0xFF, 0x0F}},   // first row, band 0
    {false, 5, 0, {0x3C, 0x00}},   // same band
    {false, 12, 3, {0x00, 0xF0}},  // new band 1
    {false, 13, 1, {0xAA, 0x55}},  // same band 1: lost if band 1 were recycled again
    {false, 30, 2, {0x01}},        // new band 3 across band 2
    {false, 31, 3, {0x80}},
    NewPage(),
    {false, 21, 0, {0x18}},        // first row beyond band 0
    {false, 22, 3, {0x42, 0x24}},
    {false, 40, 1, {0x07}},        // new band 5 across bands 3 and 4
    {false, 41, 0, {0xE0}},
};

// Sends the pages of kSteps; after step i, `pairsAfter[i]` pairs of
// OutputProduce + OutputComplete. Returns the whole job's stream.
Bytes RunJob(const std::vector<int>& pairsAfter) {
    Bytes stream;
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 16);
    EXPECT_EQ(job.InitTwo(setup), OUTPUT_OK);
    bool pageOpen = false;
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        const PageStep& step = kSteps[i];
        if (step.newPage) {
            if (pageOpen) {
                EXPECT_EQ(job.EndPage(stream), OUTPUT_OK);
            }
            EXPECT_EQ(job.InitPart(setup), OUTPUT_OK);
            pageOpen = true;
        } else {
            Bytes data = step.data;
            RasterLine line{};
            line.row = step.row;
            line.planeLines[step.plane] = {data.data(), static_cast<std::int16_t>(8 * data.size()), 0, 0, 0};
            EXPECT_EQ(job.SendRow(line, stream), OUTPUT_OK) << "row " << step.row;
        }
        for (int pair = 0; pair < pairsAfter[i]; ++pair) {
            EXPECT_EQ(OutputProduce(job.handle()), OUTPUT_OK);
            EXPECT_EQ(job.Complete(), OUTPUT_OK);
        }
    }
    EXPECT_EQ(job.EndPage(stream), OUTPUT_OK);
    return stream;
}

TEST(ProduceWithoutRow, LeavesTheDecodedPagesAsWithoutIt) {
    const Bytes plain = RunJob(std::vector<int>(kSteps.size(), 0));

    // The plain job itself: every row where it belongs.
    const decode::StreamDecodeResult decoded = decode::DecodeStream(plain);
    ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
    ASSERT_EQ(decoded.pages.size(), 2u);
    const char kLetters[] = "CMYK";
    std::size_t page = 0;
    for (const PageStep& step : kSteps) {
        if (step.newPage) continue;
        if (step.row == 21) page = 1;
        Bytes expected = step.data;
        while (!expected.empty() && expected.back() == 0) expected.pop_back();
        EXPECT_EQ(decoded.pages[page].Row(static_cast<std::uint8_t>(kLetters[step.plane]), step.row), expected)
            << "row " << step.row;
    }

    for (std::size_t after = 0; after < kSteps.size(); ++after) {
        std::vector<int> pairs(kSteps.size(), 0);
        pairs[after] = 1;
        EXPECT_EQ(RunJob(pairs), plain) << "one pair after step " << after;
    }
    EXPECT_EQ(RunJob(std::vector<int>(kSteps.size(), 2)), plain) << "two pairs after every step";
}

}  // namespace
}  // namespace inkband::testing
