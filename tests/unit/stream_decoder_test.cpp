// The stream decoder rebuilds pages from command streams and pins the first
// fault of a malformed one to its byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "support/hex_bytes.h"

namespace {

using inkband::decode::DecodeStream;
using inkband::decode::FaultKind;
using inkband::decode::FaultKindName;
using inkband::decode::PlaneListUse;
using inkband::decode::PlaneRows;
using inkband::test::HexBytes;
using Bytes = std::vector<std::uint8_t>;

// The length comes from char_traits, so the terminating null is left out: "K" becomes the single
// byte 0x4B, as it stands in a plane list payload.
Bytes Letters(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

// A page of the CMYK layout with 8 rows per band: row 2 has ink on K only,
// row 9 on C only.
const std::uint8_t kTwoBandPage[72] = {
    0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x08,  // page header
    0x1B, 0x28, 0x4C, 0x01, 0x00, 0x4B,                                      // plane list "K"
    0x1B, 0x28, 0x46, 0x0A, 0x00, 0x80, 0x80, 0xFF, 0xFF, 0x80,              // band 0, K
    0x80, 0x80, 0x80, 0x80, 0x80,                                            //
    0x1B, 0x28, 0x4C, 0x04, 0x00, 0x43, 0x4D, 0x59, 0x4B,                    // plane list "CMYK"
    0x1B, 0x28, 0x46, 0x0A, 0x00, 0x80, 0x00, 0xF0, 0x80, 0x80,              // band 1, C
    0x80, 0x80, 0x80, 0x80, 0x80,                                            //
    0x1B, 0x28, 0x46, 0x00, 0x00,                                            // band 1, M
    0x1B, 0x28, 0x46, 0x00, 0x00,                                            // band 1, Y
    0x1B, 0x28, 0x46, 0x00, 0x00,                                            // band 1, K
};

// Lengths in the envelopes are low byte first, so 0x0A 0x00 announces 10 payload bytes. Each line
// code ends with 0x80, and a bare 0x80 is a row without ink. In band 0, two bare end codes pass
// rows 0 and 1, then 0xFF 0xFF 0x80 repeats 0xFF twice for row 2, and five more end codes fill the
// band to 8 rows.
TEST(StreamDecoder, TwoBandPageRebuildsItsRows) {
    const auto result = DecodeStream(kTwoBandPage);

    // The message is streamed when the assertion fails, so the fault is not read for a stream that
    // decoded without one.
    ASSERT_TRUE(result.ok()) << result.fault->message;
    ASSERT_EQ(result.pages.size(), 1u);
    const auto& page = result.pages[0];
    EXPECT_EQ(page.rowsPerBand, 8);
    EXPECT_EQ(page.nextBand, 2);
    // The page closes with the end of the stream, which is no fault once its last band has a block
    // for each listed letter.
    EXPECT_FALSE(page.endedByFormFeed);
    EXPECT_EQ(page.planes.at('K'), (PlaneRows{{2, {0xFF, 0xFF}}}));
    // Band 1 starts at row 1 * 8 = 8. Its first line code is a bare end code, and the second, 0x00
    // 0xF0 0x80, is a literal of one byte, which lands on row 9.
    EXPECT_EQ(page.planes.at('C'), (PlaneRows{{9, {0xF0}}}));
    // A listed plane keeps its entry even when its blocks were empty; at() would throw if M were
    // missing.
    EXPECT_TRUE(page.planes.at('M').empty());
    EXPECT_TRUE(page.planes.at('Y').empty());
    EXPECT_EQ(page.Row('C', 9), Bytes{0xF0});
    // Row 2 has ink on K alone, so asking for it on C gives an empty row rather than a failure.
    EXPECT_TRUE(page.Row('C', 2).empty());

    ASSERT_EQ(page.bands.size(), 2u);
    EXPECT_EQ(page.bands[0].band, 0);
    EXPECT_EQ(page.bands[0].letters, Letters("K"));
    EXPECT_EQ(page.bands[1].band, 1);
    // A band is located by its first raster block, not by the plane list before it: 12 header
    // bytes, 6 for list "K", 15 for the first block and 9 for list "CMYK" make 42.
    EXPECT_EQ(page.bands[1].offset, 42u);
    EXPECT_EQ(page.bands[1].letters, Letters("CMYK"));
    ASSERT_EQ(page.planeLists.size(), 2u);
    EXPECT_EQ(page.planeLists[1].offset, 33u);
    // The second list arrives after band 0 is complete, so it is recorded against the band it is
    // first used for.
    EXPECT_EQ(page.planeLists[1].band, 1);

    const auto& stats = result.stats;
    EXPECT_EQ(stats.streamBytes, 72u);
    EXPECT_EQ(stats.pages, 1u);
    EXPECT_EQ(stats.bandsWithData, 2u);
    EXPECT_EQ(stats.planeLists, 2u);
    EXPECT_EQ(stats.skipCommands, 0u);
    EXPECT_EQ(stats.rasterBlocks, 5u);
    // Envelopes are not counted: two blocks carry 10 bytes each and three carry none.
    EXPECT_EQ(stats.payloadBytes, 20u);
    // Empty blocks add no line codes, so the sum is 8 for K in band 0 and 8 for C in band 1.
    EXPECT_EQ(stats.lineCodes, 16u);
    EXPECT_EQ(stats.formFeeds, 0u);
    EXPECT_EQ(stats.perLetter.at('K').blocks, 2u);
    EXPECT_EQ(stats.perLetter.at('K').emptyBlocks, 1u);
    EXPECT_EQ(stats.perLetter.at('K').payloadBytes, 10u);
    EXPECT_EQ(stats.perLetter.at('K').decodedBytes, 2u);
    EXPECT_EQ(stats.perLetter.at('C').lineCodes, 8u);
    EXPECT_EQ(stats.perLetter.at('C').decodedBytes, 1u);
}

// Skips move the band counter, a plane list stays in force across bands and
// each page starts again at band 0 with no plane list.
TEST(StreamDecoder, SkipsPlaneListsAndPagesPlaceRows) {
    // The skip count is high byte first, unlike the envelope length before it: 02 00 is a length
    // of 2, while 00 03 is 3 bands and 01 00 is 256. Reading both in the same order would break
    // one of them.
    const Bytes stream = HexBytes(
        "1B 28 49 01 00 01 1B 28 4A 01 00 08"
        " 1B 28 4C 01 00 4B"
        " 1B 28 46 0A 00 80 80 FF FF 80 80 80 80 80 80"     // band 0
        " 1B 28 65 02 00 00 03"                             // bands 1 to 3
        " 1B 28 46 0A 00 80 00 F0 80 80 80 80 80 80 80"     // band 4, same list
        " 1B 28 49 01 00 01 1B 28 4A 01 00 01"
        " 1B 28 4C 02 00 4B 6B"
        " 1B 28 46 03 00 00 11 80 1B 28 46 01 00 80"        // band 0: K, k
        " 1B 28 65 02 00 01 00"                             // 256 bands
        " 1B 28 46 00 00 1B 28 46 03 00 00 22 80");         // band 257: K, k

    const auto result = DecodeStream(stream);

    ASSERT_TRUE(result.ok()) << result.fault->message;
    ASSERT_EQ(result.pages.size(), 2u);
    const auto& first = result.pages[0];
    // After band 0 the skip of 3 moves the counter from 1 to 4, so the second line code of the
    // next block is row 4 * 8 + 1 = 33.
    EXPECT_EQ(first.planes.at('K'), (PlaneRows{{2, {0xFF, 0xFF}}, {33, {0xF0}}}));
    EXPECT_EQ(first.skips, std::vector<std::uint16_t>{3});
    EXPECT_EQ(first.nextBand, 5);
    const auto& second = result.pages[1];
    EXPECT_EQ(second.rowsPerBand, 1);
    EXPECT_EQ(second.planes.at('K'), (PlaneRows{{0, {0x11}}}));
    // With 1 row per band, row and band numbers coincide: band 0, then 256 skipped, gives 257. K
    // has an empty block there, yet it must be sent so that the following block counts as k.
    EXPECT_EQ(second.planes.at('k'), (PlaneRows{{257, {0x22}}}));
    EXPECT_EQ(second.skips, std::vector<std::uint16_t>{256});

    EXPECT_EQ(result.stats.skipCommands, 2u);
    // The total runs over both pages, 3 + 256, although the band counter restarts with the second.
    EXPECT_EQ(result.stats.bandsSkipped, 259);
    EXPECT_EQ(result.stats.bandsWithData, 4u);
    // Lists are grouped by their letters across the whole stream, with the number of times each
    // was sent.
    const std::vector<PlaneListUse> lists{{Letters("K"), 1}, {Letters("Kk"), 1}};
    EXPECT_EQ(result.stats.planeListsByLetters, lists);
}

// Zero rows per band is accepted while the page holds no raster data; the malformed table has the
// case where a block follows.
TEST(StreamDecoder, FormFeedAfterHeaderWithoutRowsPerBandEndsThePage) {
    const auto result = DecodeStream(HexBytes("1B 28 49 01 00 01 1B 28 4A 01 00 00 0C"));

    ASSERT_TRUE(result.ok()) << result.fault->message;
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].rowsPerBand, 0);
    EXPECT_TRUE(result.pages[0].endedByFormFeed);
    EXPECT_EQ(result.stats.formFeeds, 1u);
}

TEST(StreamDecoder, FaultKeepsWhatWasDecodedBeforeIt) {
    Bytes stream(std::begin(kTwoBandPage), std::end(kTwoBandPage));
    // The page fills bytes 0 to 71, so the extra byte sits at offset 72, where a new command would
    // have to begin.
    stream.push_back(0x00);

    const auto result = DecodeStream(stream);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.fault->kind, FaultKind::UnknownByte);
    EXPECT_EQ(result.fault->offset, 72u);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].Row('K', 2), (Bytes{0xFF, 0xFF}));
}

struct MalformedStreamCase {
    const char* name;
    const char* stream;
    FaultKind kind;
    // Counted from the start of the stream. Envelope and parameter faults point at the command's
    // first byte, line code faults into the payload.
    std::size_t offset;
};

// Test names and failure output show the case by its name.
void PrintTo(const MalformedStreamCase& c, std::ostream* out) { *out << c.name; }

// The offsets below count on the page header with 2 rows per band taking
// bytes 0 to 11 and the plane list "K" after it bytes 12 to 17.
#define HEADER "1B 28 49 01 00 01 1B 28 4A 01 00 02 "
// The trailing space keeps hex pairs apart when the compiler joins adjacent literals.
#define LIST_K "1B 28 4C 01 00 4B "

// After HEADER and LIST_K a block starts at 18 and its payload at 23. With 2 rows due, a single
// end code at 23 leaves the shortage at 24, the payload's end, while a third end code is the
// surplus at 25. In 80 00 55 the literal is complete and the end code is missed at 26; in 80 02 55
// the control byte at 24 asks for 3 bytes and is itself reported. An incomplete group is reported
// where the next block should start, 24, even if the stream ends there.
const MalformedStreamCase kMalformedStreams[] = {
    {"block_past_stream_end", HEADER LIST_K "1B 28 46 05 00 80 80", FaultKind::TruncatedCommand,
     18},
    {"envelope_cut_short", HEADER "1B 28 4C 01", FaultKind::TruncatedCommand, 12},
    {"lone_escape_at_end", HEADER "1B", FaultKind::TruncatedCommand, 12},
    {"page_start_length_2", "1B 28 49 02 00 01 01", FaultKind::BadEnvelopeLength, 0},
    {"rows_per_band_length_2", "1B 28 49 01 00 01 1B 28 4A 02 00 08 00",
     FaultKind::BadEnvelopeLength, 6},
    {"skip_length_1", HEADER "1B 28 65 01 00 03", FaultKind::BadEnvelopeLength, 12},
    {"plane_list_without_letters", HEADER "1B 28 4C 00 00", FaultKind::BadEnvelopeLength, 12},
    {"page_start_parameter_2", "1B 28 49 01 00 02 1B 28 4A 01 00 08", FaultKind::BadParameter,
     0},
    {"block_before_page_header", "1B 28 46 00 00", FaultKind::CommandOutsidePage, 0},
    {"skip_before_page_header", "1B 28 65 02 00 00 01", FaultKind::CommandOutsidePage, 0},
    {"block_after_form_feed", HEADER LIST_K "0C 1B 28 46 00 00", FaultKind::CommandOutsidePage,
     19},
    {"block_without_plane_list", HEADER "1B 28 46 02 00 80 80", FaultKind::BlockWithoutPlaneList,
     12},
    {"plane_list_of_previous_page", HEADER LIST_K HEADER "1B 28 46 00 00",
     FaultKind::BlockWithoutPlaneList, 30},
    {"too_few_line_codes", HEADER LIST_K "1B 28 46 01 00 80", FaultKind::TooFewLineCodes, 24},
    {"too_many_line_codes", HEADER LIST_K "1B 28 46 03 00 80 80 80", FaultKind::TooManyLineCodes,
     25},
    {"line_code_without_end_code", HEADER LIST_K "1B 28 46 03 00 80 00 55",
     FaultKind::MissingEndCode, 26},
    {"run_past_block_end", HEADER LIST_K "1B 28 46 03 00 80 02 55", FaultKind::TruncatedRun, 24},
    {"unknown_byte", HEADER "41", FaultKind::UnknownByte, 12},
    {"unknown_command_letter", HEADER "1B 28 58 00 00", FaultKind::UnknownCommand, 12},
    {"escape_without_parenthesis", "1B 5B 00", FaultKind::UnknownCommand, 0},
    {"group_cut_by_skip", HEADER "1B 28 4C 02 00 4B 6B 1B 28 46 00 00 1B 28 65 02 00 00 01",
     FaultKind::IncompleteGroup, 24},
    {"group_cut_by_form_feed", HEADER "1B 28 4C 02 00 4B 6B 1B 28 46 00 00 0C",
     FaultKind::IncompleteGroup, 24},
    {"group_cut_by_stream_end", HEADER "1B 28 4C 02 00 4B 6B 1B 28 46 00 00",
     FaultKind::IncompleteGroup, 24},
    {"skip_of_0", HEADER "1B 28 65 02 00 00 00", FaultKind::SkipCountOutOfRange, 12},
    {"skip_of_8000", HEADER "1B 28 65 02 00 80 00", FaultKind::SkipCountOutOfRange, 12},
    {"page_start_without_rows_per_band", "1B 28 49 01 00 01 " LIST_K, FaultKind::BadPageHeader,
     6},
    {"page_start_at_stream_end", "1B 28 49 01 00 01", FaultKind::BadPageHeader, 6},
    {"rows_per_band_alone", "1B 28 4A 01 00 08", FaultKind::BadPageHeader, 0},
    {"raster_data_with_0_rows_per_band", "1B 28 49 01 00 01 1B 28 4A 01 00 00 " LIST_K
     "1B 28 46 01 00 80", FaultKind::ZeroRowsPerBand, 18},
};

#undef HEADER
#undef LIST_K

class MalformedStreamTable : public ::testing::TestWithParam<MalformedStreamCase> {};

TEST_P(MalformedStreamTable, ReportsFirstFaultWithKindAndOffset) {
    const MalformedStreamCase& c = GetParam();
    const auto result = DecodeStream(HexBytes(c.stream));

    // The checks below read the fault, so a stream that decodes without one has to stop the test
    // here.
    ASSERT_FALSE(result.ok());
    // Comparing the names as strings makes a mismatch print readable kinds instead of enum values.
    EXPECT_EQ(FaultKindName(result.fault->kind), std::string(FaultKindName(c.kind)))
        << result.fault->message;
    EXPECT_EQ(result.fault->offset, c.offset) << result.fault->message;
    EXPECT_FALSE(result.fault->message.empty());
}

// The case names become part of the test names, so they must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, MalformedStreamTable, ::testing::ValuesIn(kMalformedStreams),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
