// The line coder: literal and repeat runs, leading blank bytes, the end code,
// the block length, and the empty rows that pad a band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "context/output_context.h"
#include "bands/band_rows.h"
#include "raster/run_length.h"
#include "support/hex_bytes.h"
#include "support/job_driver.h"
#include "support/line_kernels_under_test.h"
#include "support/raster_node.h"

namespace inkband::testing {
namespace {

using test::HexBytes;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// n bytes, each different from its neighbours: 01 02 03 ...
Bytes Singles(int n) {
    Bytes bytes;
    for (int i = 1; i <= n; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

// A literal run holding `bytes`.
Bytes Literal(const Bytes& bytes) { return Cat({{static_cast<std::uint8_t>(bytes.size() - 1)}, bytes}); }

// ---------------------------------------------------------------------------
// PackRuns

struct RunsCase {
    std::string name;
    Bytes span;
    Bytes code;
};

std::vector<RunsCase> RunsCases() {
    const Bytes pair = HexBytes("F0 F0");
    return {
        // Runs of one byte with no literal open.
        {"run_of_2", HexBytes("77*2"), HexBytes("FF 77")},
        {"run_of_3", HexBytes("77*3"), HexBytes("FE 77")},
        {"run_of_128", HexBytes("77*128"), HexBytes("81 77")},
        {"run_of_129", HexBytes("77*129"), HexBytes("81 77 00 77")},
        {"run_of_130", HexBytes("77*130"), HexBytes("81 77 FF 77")},
        {"run_of_256", HexBytes("77*256"), HexBytes("81 77 81 77")},
        {"run_of_257", HexBytes("77*257"), HexBytes("81 77 81 77 00 77")},
        {"run_of_300", HexBytes("77*300"), HexBytes("81 77 81 77 D5 77")},
        // The single left over from a cut run opens a literal that singles and pairs join.
        {"cut_run_then_singles", HexBytes("77*129 01 02"), HexBytes("81 77 02 77 01 02")},
        {"cut_run_then_pair", HexBytes("77*129 05 05"), HexBytes("81 77 02 77 05 05")},
        // Literal limits.
        {"128_singles", Singles(128), Literal(Singles(128))},
        {"128_singles_then_a_single", Cat({Singles(128), {0xF0}}), Cat({Literal(Singles(128)), HexBytes("00 F0")})},
        {"128_singles_then_a_pair", Cat({Singles(128), pair}), Cat({Literal(Singles(128)), HexBytes("FF F0")})},
        {"125_singles_then_a_pair", Cat({Singles(125), pair}), Cat({{0x7E}, Singles(125), pair})},
        {"126_singles_then_a_pair", Cat({Singles(126), pair}), Cat({Literal(Singles(126)), HexBytes("01 F0 F0")})},
        {"127_singles_then_a_pair", Cat({Singles(127), pair}), Cat({Literal(Singles(127)), HexBytes("01 F0 F0")})},
        // The literal a pair opens stays open for the singles and pairs after it.
        {"literal_opened_by_a_pair_stays_open", Cat({Singles(126), pair, HexBytes("0F E0 E0")}),
         Cat({Literal(Singles(126)), HexBytes("04 F0 F0 0F E0 E0")})},
        // Pairs: a repeat only when no literal is open.
        {"single", HexBytes("55"), HexBytes("00 55")},
        {"pair_then_singles", HexBytes("0A 0A 0B 0C"), HexBytes("FF 0A 01 0B 0C")},
        {"pair_joins_a_literal", HexBytes("01 02 02"), HexBytes("02 01 02 02")},
        {"pairs_around_a_single", HexBytes("02 02 01 03 03"), HexBytes("FF 02 02 01 03 03")},
        // A run of 3 or more closes the literal; the next single opens a new one.
        {"run_of_3_closes_a_literal", HexBytes("0A 0B 0C 0C 0C"), HexBytes("01 0A 0B FE 0C")},
        {"singles_after_a_closing_run", HexBytes("0A 0C 0C 0C 0D 0E"), HexBytes("00 0A FE 0C 01 0D 0E")},
        {"long_run_closes_a_literal", HexBytes("0A 0C*200 0D"), HexBytes("00 0A 81 0C B9 0C 00 0D")},
        // The end-code value is ordinary data inside runs.
        {"end_code_value_as_literal_data", HexBytes("80 01 80"), HexBytes("02 80 01 80")},
        {"end_code_value_repeated", HexBytes("80 80 80"), HexBytes("FE 80")},
        {"zero_bytes", HexBytes("00 00 00 00"), HexBytes("FD 00")},
    };
}

class PackRunsTable : public ::testing::TestWithParam<RunsCase> {};

TEST_P(PackRunsTable, WritesExactlyTheCode) {
    const RunsCase& c = GetParam();
    Bytes destination(c.code.size() + 64, RasterNode::kUnwritten);
    const auto written = PackRuns(ModuleKernels(), destination.data(), nullptr, c.span.data(), static_cast<std::int32_t>(c.span.size()));
    ASSERT_EQ(written, static_cast<std::int32_t>(c.code.size()));
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + written), c.code);
    EXPECT_TRUE(std::all_of(destination.begin() + written, destination.end(),
                            [](std::uint8_t b) { return b == RasterNode::kUnwritten; }))
        << "bytes written past the code";
}

INSTANTIATE_TEST_SUITE_P(Cases, PackRunsTable, ::testing::ValuesIn(RunsCases()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

TEST(PackRuns, EmptySpanWritesNothing) {
    std::uint8_t destination[4] = {0xCD, 0xCD, 0xCD, 0xCD};
    const std::uint8_t source[1] = {0x55};
    EXPECT_EQ(PackRuns(ModuleKernels(), destination, nullptr, source, 0), 0);
    EXPECT_EQ(destination[0], 0xCD);
}

// ---------------------------------------------------------------------------
// EncodeLine

LineExtent Inked(std::int32_t first, std::int32_t last) { return {first, last, 0, 0, kInk}; }

struct LineCase {
    const char* name;
    const char* line;
    std::int32_t first;
    std::int32_t last;
    const char* code;
};

const LineCase kLineCases[] = {
    {"worked_line", "00 00 11 22 22 33 33 33 33 44 00", 2, 9, "FF 00 02 11 22 22 FD 33 00 44 80"},
    {"single_inked_byte", "55", 0, 0, "00 55 80"},
    {"run_of_3_closes_a_literal", "0A 0B 0C 0C 0C", 0, 4, "01 0A 0B FE 0C 80"},
    {"pair_then_literal", "0A 0A 0B 0C", 0, 3, "FF 0A 01 0B 0C 80"},
    {"pair_joins_literal", "01 02 02", 0, 2, "02 01 02 02 80"},
    {"pairs_around_single", "02 02 01 03 03", 0, 4, "FF 02 02 01 03 03 80"},
    {"run_of_129_then_singles", "77*129 01 02", 0, 130, "81 77 02 77 01 02 80"},
    // Bytes before `first` go out as zero bytes whatever they hold; bytes
    // after `last` are not coded.
    {"leading_bytes_are_not_read", "EE EE EE 55 EE", 3, 3, "FE 00 00 55 80"},
    // The literal state does not carry over from the leading blank bytes.
    {"one_leading_zero_then_single", "00 55", 1, 1, "00 00 00 55 80"},
    {"leading_zeros_then_zero_bytes", "00 00 00 00 07", 2, 4, "FF 00 FF 00 00 07 80"},
};

class EncodeLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(EncodeLineTable, AppendsTheLineCodeAndGrowsTheLength) {
    const LineCase& c = GetParam();
    RasterNode raster;
    ASSERT_TRUE(EncodeLine(ModuleKernels(), {0, 0, 0, 0, kNoInk}, raster.node, nullptr, 0));  // a row already in the block
    const Bytes line = HexBytes(c.line);
    ASSERT_TRUE(EncodeLine(ModuleKernels(), Inked(c.first, c.last), raster.node, line.data(), 0));
    const Bytes code = HexBytes(c.code);
    EXPECT_EQ(raster.Payload(), Cat({{0x80}, code}));
    EXPECT_EQ(raster.Length(), 1 + static_cast<std::int32_t>(code.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeLineTable, ::testing::ValuesIn(kLineCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Leading blank bytes are coded from `first` alone: repeats of 128 zero bytes,
// then the rest as one run (a one-byte literal when one is left).
TEST(EncodeLine, LeadingBlankBytes) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "00 00"},       {2, "FF 00"},       {127, "82 00"},          {128, "81 00"},
        {129, "81 00 00 00"}, {130, "81 00 FF 00"}, {256, "81 00 81 00"}, {257, "81 00 81 00 00 00"},
        {385, "81 00 81 00 81 00 00 00"},
    };
    for (const auto& [first, leading] : cases) {
        Bytes line(static_cast<std::size_t>(first) + 1, 0xEE);
        line.back() = 0x55;
        RasterNode raster;
        ASSERT_TRUE(EncodeLine(ModuleKernels(), Inked(first, first), raster.node, line.data(), 0));
        const Bytes code = Cat({HexBytes(leading), HexBytes("00 55 80")});
        EXPECT_EQ(raster.Payload(), code) << "first " << first;
        EXPECT_EQ(raster.Length(), static_cast<std::int32_t>(code.size())) << "first " << first;
    }
}

TEST(EncodeLine, BlankLineIsTheEndCodeAlone) {
    RasterNode raster;
    ASSERT_TRUE(EncodeLine(ModuleKernels(), {0, 0, 0, 0, kNoInk}, raster.node, nullptr, 0));
    const Bytes junk = HexBytes("11 22 33 44");
    ASSERT_TRUE(EncodeLine(ModuleKernels(), {1, 3, 0, 0, kNoInk}, raster.node, junk.data(), 0));
    EXPECT_EQ(raster.Payload(), HexBytes("80 80"));
    EXPECT_EQ(raster.Length(), 2);
}

TEST(EncodeLine, LengthFieldIsLittleEndianAndCarries) {
    RasterNode raster;
    raster.FillPayload(0xFF);
    const Bytes line = HexBytes("55");
    ASSERT_TRUE(EncodeLine(ModuleKernels(), Inked(0, 0), raster.node, line.data(), 0));
    EXPECT_EQ(raster.node.base[3], 0x02);
    EXPECT_EQ(raster.node.base[4], 0x01);
    EXPECT_EQ(raster.node.cursor, raster.node.base + 5 + 0x102);
    EXPECT_EQ(Bytes(raster.node.base, raster.node.base + 3), HexBytes("1B 28 46"));
}

// A raster block's payload is counted in 16 bits: a line code, together with
// the empty rows the band still owes, must not take it past 65535.
TEST(EncodeLine, RefusesACodeThatWouldPassTheLengthLimitAndLeavesTheNode) {
    struct Case {
        const char* name;
        std::int32_t payload;
        InkState blank;
        std::int32_t reservedRows;
        bool accepted;
    };
    const Case cases[] = {
        {"code_ends_at_65535", 65532, kInk, 0, true},
        {"code_ends_at_65536", 65533, kInk, 0, false},
        {"reserved_row_does_not_fit", 65532, kInk, 1, false},
        {"reserved_rows_fit", 65530, kInk, 2, true},
        {"blank_line_ends_at_65535", 65534, kNoInk, 0, true},
        {"blank_line_on_a_full_block", 65535, kNoInk, 0, false},
    };
    const Bytes line = HexBytes("55");  // code 00 55 80
    for (const Case& c : cases) {
        RasterNode raster(70000);
        raster.FillPayload(c.payload);
        const BufferNode before = raster.node;
        const Bytes storageBefore(raster.node.base, raster.node.cursor);
        const bool accepted = EncodeLine(ModuleKernels(), {0, 0, 0, 0, c.blank}, raster.node, line.data(), c.reservedRows);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        const std::int32_t added = c.blank == kNoInk ? 1 : 3;
        if (accepted) {
            EXPECT_EQ(raster.Length(), c.payload + added) << c.name;
            EXPECT_EQ(raster.node.cursor, before.cursor + added) << c.name;
            continue;
        }
        EXPECT_EQ(raster.Length(), c.payload) << c.name;
        EXPECT_EQ(raster.node.cursor, before.cursor) << c.name;
        EXPECT_EQ(raster.node.base, before.base) << c.name;
        EXPECT_EQ(Bytes(raster.node.base, raster.node.cursor), storageBefore) << c.name;
    }
}

// ---------------------------------------------------------------------------
// AppendRow

// Two output planes of a band of 8 rows, each with its own band buffer, as
// the first row of a page leaves them: nothing placed yet.
class AppendRowBand : public ::testing::Test {
protected:
    AppendRowBand() {
        context.outPlaneCount = 2;
        context.bandLines = 8;
        context.bandBufferCount = kOneBandBuffer;
        context.kernels = &ModuleKernels();
        for (int p = 0; p < 2; ++p) {
            context.planes[p].chain = buffers[p].node;
            context.planes[p].pending = {0, 0, -1, 0, kNoInk};
        }
    }

    // Plane 0 gets an inked line, plane 1 a blank one, both at `slot`.
    void TakeRow(std::int16_t slot, Bytes& inked) {
        context.planes[0].current = {0, static_cast<std::int32_t>(inked.size()) - 1, slot, 0, kInk};
        context.planes[1].current = {0, 0, slot, 0, kNoInk};
        context.workLines[0].data = inked.data();
        context.workLines[1].data = nullptr;
    }

    // What OutputComplete does after a row of the same band.
    void CommitRow() {
        for (int p = 0; p < 2; ++p) context.planes[p].pending = context.planes[p].current;
    }

    Bytes Payload(int plane) const { return PayloadOf(context.planes[plane].chain); }
    std::int32_t Length(int plane) const { return RasterBlockLength(context.planes[plane].chain); }

    RasterNode buffers[2];
    OutputContext context{};
};

TEST_F(AppendRowBand, FirstLineInSlotZeroWritesNoEmptyRows) {
    Bytes inked = HexBytes("55");
    TakeRow(0, inked);
    ASSERT_TRUE(AppendRow(context));
    EXPECT_EQ(Payload(0), HexBytes("00 55 80"));
    EXPECT_EQ(Payload(1), HexBytes("80"));
    EXPECT_EQ(context.planes[0].pending.bandSlot, -1);
    EXPECT_EQ(context.planes[1].pending.bandSlot, -1);
}

TEST_F(AppendRowBand, SkippedSlotsBecomeEmptyRows) {
    Bytes first = HexBytes("55");
    TakeRow(2, first);
    ASSERT_TRUE(AppendRow(context));
    EXPECT_EQ(context.planes[0].pending.bandSlot, 1);
    EXPECT_EQ(context.planes[1].pending.bandSlot, 1);
    CommitRow();

    Bytes second = HexBytes("66 77");
    TakeRow(5, second);
    ASSERT_TRUE(AppendRow(context));
    EXPECT_EQ(Payload(0), HexBytes("80 80 00 55 80 80 80 01 66 77 80"));
    EXPECT_EQ(Payload(1), HexBytes("80 80 80 80 80 80"));
    EXPECT_EQ(Length(0), 11);
    EXPECT_EQ(Length(1), 6);
    EXPECT_EQ(context.planes[0].pending.bandSlot, 4);
    CommitRow();

    // The slot right after the last line: no empty row.
    Bytes third = HexBytes("99");
    TakeRow(6, third);
    ASSERT_TRUE(AppendRow(context));
    EXPECT_EQ(Payload(0), HexBytes("80 80 00 55 80 80 80 01 66 77 80 00 99 80"));
    EXPECT_EQ(context.planes[0].pending.bandSlot, 5);
}

// The same band through the exports: a plane's first line on slot 2, the next
// on slot 5, and the band closed at the end of the page.
TEST(AppendRowThroughRows, SlotsTwoAndFiveOfABandOfEight) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 16);  // four 1-bit planes
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    Bytes stream;
    Bytes slot2 = HexBytes("F0 00");
    RasterLine row2{};
    row2.row = 2;
    row2.planeLines[0] = {slot2.data(), 16, 0, 0, 0};
    ASSERT_EQ(job.SendRow(row2, stream), OUTPUT_OK);
    Bytes slot5 = HexBytes("00 0F");
    RasterLine row5{};
    row5.row = 5;
    row5.planeLines[0] = {slot5.data(), 16, 0, 0, 0};
    ASSERT_EQ(job.SendRow(row5, stream), OUTPUT_OK);
    std::vector<Bytes> segments;
    ASSERT_EQ(job.Flush(&segments), OUTPUT_OK);

    const Bytes block = HexBytes("1B 28 46 0E 00  80 80  00 F0 80  80 80  00 00 00 0F 80  80 80");
    EXPECT_NE(std::find(segments.begin(), segments.end(), block), segments.end());
    EXPECT_EQ(job.Complete(), OUTPUT_OK);
}

}  // namespace
}  // namespace inkband::testing
