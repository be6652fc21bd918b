// Rows far down a page: a row is taken whenever the lists that carry it can,
// however far it lies, and refused (changing nothing) only where a list would
// need more than 108 segments. Every accepted page is checked through the
// decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "context/output_context.h"
#include "inkband/decode/stream_decoder.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

constexpr std::int32_t kBandsPerSkip = 0x7FFF;
constexpr std::int32_t kListCapacity = 108;
constexpr std::int16_t kOneRowPerBand = 360;  // neither 300 nor 600 dpi
constexpr std::int16_t kLineWidth = 64;

struct Layout {
    const char* name;
    ModeCodes mode;
    std::int32_t outputPlanes;
};

// One mode for each count of output planes a layout has.
const Layout kLayouts[] = {
    {"layout_1_K", {.quality = 10, .media = 7, .inkA = 1}, 1},
    {"layout_3_CMYK", {.quality = 5}, 4},
    {"layout_5_CMYKk", {.quality = 10, .inkC = 2}, 5},
    {"layout_10_split", {.quality = 10, .media = 42, .inkA = 1}, 10},
};

// A row whose every input plane carries the bytes 44: ink on every output
// plane of every layout, the split ones included (level 4 has a non-zero code
// on all ten of their planes).
struct InkedRow {
    std::vector<std::vector<std::uint8_t>> planes{16, std::vector<std::uint8_t>(kLineWidth / 2, 0x44)};

    RasterLine At(std::int32_t row) {
        RasterLine line{};
        line.row = row;
        for (std::size_t i = 0; i < planes.size(); ++i) {
            std::fill(planes[i].begin(), planes[i].end(), 0x44);  // the module may rewrite rows in place
            line.planeLines[i] = {planes[i].data(), kLineWidth, 0, 0, 0};
        }
        return line;
    }
};

std::int32_t SkipCommands(std::int64_t bands) {
    return static_cast<std::int32_t>((bands + kBandsPerSkip - 1) / kBandsPerSkip);
}

// Sends the rows in order; the last one is expected to give `lastResult`, and
// a refused row must leave the job exactly where it was. The page is ended
// and decoded; every accepted row must come back on every plane.
void SendFarPage(const Layout& layout, const std::vector<std::int32_t>& rows, std::int16_t lastResult) {
    Job job;
    const SetupBlock setup = MakeSetup(layout.mode, kOneRowPerBand, kLineWidth);
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    ASSERT_EQ(job.context()->outPlaneCount, layout.outputPlanes);
    InkedRow inked;
    Bytes stream;
    std::vector<std::int32_t> accepted;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RasterLine line = inked.At(rows[i]);
        const bool last = i + 1 == rows.size();
        if (last && lastResult != OUTPUT_OK) {
            OutputList* list = nullptr;
            ASSERT_EQ(OutputProduceTwo(job.handle(), &line, &list), lastResult) << "row " << rows[i];
            EXPECT_EQ(list, nullptr) << "list handed out for a refused row";
            // Refused without a change: a complete finds nothing to complete.
            EXPECT_EQ(job.Complete(), OUTPUT_OUT_OF_ORDER);
            break;
        }
        ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK) << "row " << rows[i];
        accepted.push_back(rows[i]);
    }
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);

    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    ASSERT_TRUE(decoded.ok()) << decoded.fault->message;
    ASSERT_EQ(decoded.pages.size(), 1u);
    const decode::DecodedPage& page = decoded.pages[0];
    ASSERT_EQ(page.planes.size(), accepted.empty() ? 0u : static_cast<std::size_t>(layout.outputPlanes));
    for (const auto& [letter, planeRows] : page.planes) {
        ASSERT_EQ(planeRows.size(), accepted.size()) << "plane " << letter;
        for (const std::int32_t row : accepted) {
            EXPECT_TRUE(planeRows.count(row) == 1) << "row " << row << " missing on plane " << letter;
        }
    }
}

struct FarCase {
    std::string name;
    std::vector<std::int32_t> rows;
    std::int16_t lastResult;
};

// Around the exact limit, for a layout of P output planes:
// - a gap behind the page's first band: the call sends band 0 (its plane list
//   and P blocks) and the skip over the gap: 1 + P + skips <= 108;
// - the same after a second band with the same planes: no plane list;
// - a first row far down: its call sends only the page header, but the call
//   that sends its band needs the skip before it, a plane list and P blocks.
std::vector<FarCase> CasesFor(const Layout& layout) {
    const std::int32_t p = layout.outputPlanes;
    const std::int32_t gapWithList = 1 + kBandsPerSkip * (kListCapacity - 1 - p);
    const std::int32_t gapWithoutList = 2 + kBandsPerSkip * (kListCapacity - p);
    const std::int32_t firstRow = kBandsPerSkip * (kListCapacity - 1 - p);
    const std::string name = layout.name;
    return {
        {name + "_gap_with_plane_list_fits", {0, gapWithList}, OUTPUT_OK},
        {name + "_gap_with_plane_list_one_segment_too_many", {0, gapWithList + 1}, OUTPUT_BAD_ARGUMENT},
        {name + "_gap_without_plane_list_fits", {0, 1, gapWithoutList}, OUTPUT_OK},
        {name + "_gap_without_plane_list_one_segment_too_many", {0, 1, gapWithoutList + 1}, OUTPUT_BAD_ARGUMENT},
        {name + "_first_row_fits", {firstRow}, OUTPUT_OK},
        {name + "_first_row_one_segment_too_many", {firstRow + 1}, OUTPUT_BAD_ARGUMENT},
    };
}

TEST(FarRows, AreTakenUpToTheExactLimitOfOneList) {
    for (const Layout& layout : kLayouts) {
        for (const FarCase& c : CasesFor(layout)) {
            SCOPED_TRACE(c.name);
            SendFarPage(layout, c.rows, c.lastResult);
        }
    }
}

TEST(FarRows, RowsMillionsOfBandsApartAreTaken) {
    const Layout& cmyk = kLayouts[1];
    // 1 500 000 bands take 46 skip commands, 3 000 000 take 92.
    ASSERT_EQ(SkipCommands(1'500'000 - 1), 46);
    ASSERT_EQ(SkipCommands(3'000'000), 92);
    SendFarPage(cmyk, {0, 1'500'000, 3'000'000}, OUTPUT_OK);
    SendFarPage(cmyk, {0, 3'000'001}, OUTPUT_OK);
}

// Bands up to the last one an int32 row reaches, at one row per band: no sum
// of bands or rows may overflow on the way.
TEST(FarRows, TheLastRowAnInt32Reaches) {
    const Layout& k = kLayouts[0];
    std::vector<std::int32_t> rows;
    for (std::int64_t row = 0; row < INT32_MAX; row += 3'000'000) rows.push_back(static_cast<std::int32_t>(row));
    rows.push_back(INT32_MAX);
    SendFarPage(k, rows, OUTPUT_OK);
    SendFarPage(k, {INT32_MAX}, OUTPUT_BAD_ARGUMENT);
}

// A blank row needs no list at all, however far down it lies; the blank
// bands counted before it, up to the one after the last band, must not
// overflow when the page ends.
TEST(FarRows, ABlankRowAtTheLastRowEndsThePageWithItsHeaderAlone) {
    Job job;
    const SetupBlock setup = MakeSetup(kLayouts[1].mode, kOneRowPerBand, kLineWidth);
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    RasterLine blank{};
    blank.row = INT32_MAX;
    Bytes stream;
    ASSERT_EQ(job.SendRow(blank, stream), OUTPUT_OK);
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
    EXPECT_EQ(stream, (Bytes{0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x01}));
}

}  // namespace
}  // namespace inkband::testing
