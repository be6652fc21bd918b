// Line codes decode back to the row bytes they were made from.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "inkband/decode/line_code_decoder.h"
#include "support/hex_bytes.h"

namespace {

using inkband::decode::DecodeLineCode;
using inkband::decode::FaultKind;
using inkband::decode::FaultKindName;
using inkband::test::HexBytes;

struct LineCodeCase {
    const char* name;
    const char* code;      // one line code, end code included
    const char* expected;  // row bytes from byte 0 to the last coded byte
};

// Test names and failure output show the case by its name.
void PrintTo(const LineCodeCase& c, std::ostream* out) { *out << c.name; }

// Codes as the encoder writes them, including leading blank bytes and cut runs.
const LineCodeCase kLineCodes[] = {
    {"leading_blanks_literal_repeat", "FF 00 02 11 22 22 FD 33 00 44 80",
     "00 00 11 22 22 33 33 33 33 44"},
    {"single_byte", "00 55 80", "55"},
    {"literal_then_repeat", "01 0A 0B FE 0C 80", "0A 0B 0C 0C 0C"},
    {"pair_then_literal", "FF 0A 01 0B 0C 80", "0A 0A 0B 0C"},
    {"pair_inside_literal", "02 01 02 02 80", "01 02 02"},
    {"pairs_around_literal", "FF 02 02 01 03 03 80", "02 02 01 03 03"},
    {"long_run_cut_at_128", "81 77 02 77 01 02 80", "77*129 01 02"},
    {"blank_line", "80", ""},
    {"one_leading_blank_is_a_literal", "00 00 00 55 80", "00 55"},
    {"385_leading_blanks", "81 00 81 00 81 00 00 00 00 55 80", "00*385 55"},
    {"run_of_300", "81 07 81 07 D5 07 80", "07*300"},
    {"longest_literal", "7F 01*128 80", "01*128"},
    {"end_code_value_as_literal_data", "01 80 80 80", "80 80"},
    {"end_code_value_as_repeated_byte", "FE 80 80", "80 80 80"},
};

class LineCodeTable : public ::testing::TestWithParam<LineCodeCase> {};

TEST_P(LineCodeTable, DecodesToRowBytesAndConsumesThroughEndCode) {
    const LineCodeCase& c = GetParam();
    const std::vector<std::uint8_t> code = HexBytes(c.code);
    // Bytes after the end code belong to the next row and must stay unread.
    std::vector<std::uint8_t> input = code;
    input.insert(input.end(), {0x80, 0x00});

    const auto result = DecodeLineCode(input);

    ASSERT_TRUE(result.ok()) << result.fault->message;
    EXPECT_EQ(result.bytes, HexBytes(c.expected));
    EXPECT_EQ(result.consumed, code.size());
}

INSTANTIATE_TEST_SUITE_P(WorkedCodes, LineCodeTable, ::testing::ValuesIn(kLineCodes),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct BrokenLineCodeCase {
    const char* name;
    const char* input;
    FaultKind kind;
    std::size_t offset;
};

// Test names and failure output show the case by its name.
void PrintTo(const BrokenLineCodeCase& c, std::ostream* out) { *out << c.name; }

const BrokenLineCodeCase kBrokenLineCodes[] = {
    {"empty_input", "", FaultKind::MissingEndCode, 0},
    {"no_end_code", "00 55", FaultKind::MissingEndCode, 2},
    {"literal_short_of_bytes", "00 55 02 11 22", FaultKind::TruncatedRun, 2},
    {"repeat_without_byte", "00 55 FE", FaultKind::TruncatedRun, 2},
    {"longest_literal_one_short", "7F 01*127", FaultKind::TruncatedRun, 0},
};

class BrokenLineCodeTable : public ::testing::TestWithParam<BrokenLineCodeCase> {};

TEST_P(BrokenLineCodeTable, ReportsKindAndOffset) {
    const BrokenLineCodeCase& c = GetParam();
    const auto result = DecodeLineCode(HexBytes(c.input));

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(FaultKindName(result.fault->kind), std::string(FaultKindName(c.kind)));
    EXPECT_EQ(result.fault->offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenLineCodeTable, ::testing::ValuesIn(kBrokenLineCodes),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
