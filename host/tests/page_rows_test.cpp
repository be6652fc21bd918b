/*
 * Checks how a row of levels is packed into bytes, and how its inked part is described to the
 * module as a plane line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "print/page_rows.h"

namespace inkband::host::testing {
namespace {

TEST(PackPixels, MostSignificantBitsFirstAtEveryDepth) {
    struct Case {
        int depth;
        std::vector<std::uint8_t> levels;
        std::vector<std::uint8_t> bytes;  // with the spare byte
    };
    // At depth 2 the levels 3, 0, 1, 2 are the bits 11 00 01 10, or 0xC6; the fifth, 2, fills the
    // top of the next byte, 0x80, with zero bits after it.
    const Case cases[] = {
        {1, {1, 0, 0, 0, 0, 0, 0, 1, 1}, {0x81, 0x80, 0x00}},
        {2, {3, 0, 1, 2, 2}, {0xC6, 0x80, 0x00}},
        {4, {0xA, 0x5, 0xF}, {0xA5, 0xF0, 0x00}},
    };
    for (const Case& test : cases) {
        std::vector<std::uint8_t> bytes;
        PackPixels(test.levels.data(), static_cast<int>(test.levels.size()), test.depth, bytes);
        EXPECT_EQ(bytes, test.bytes) << "depth " << test.depth;
    }
}

TEST(PlaneLineOfRow, CarriesTheInkedRangeAsLeftRightAndTrim) {
    const std::vector<std::uint8_t> inked = {0, 0, 3, 0, 1, 0, 0};
    const InkedRange range = FindInkedRange(inked.data(), 7);
    EXPECT_EQ(range.left, 2);
    EXPECT_EQ(range.end, 5);
    std::uint8_t data[4] = {};
    const PlaneLine line = DescribePlaneLine(data, range, 7);
    EXPECT_EQ(line.data, data);
    EXPECT_EQ(line.left, 2);
    // The range's end is exclusive, and trim counts the blank pixels after it: 7 - 2 = 5.
    EXPECT_EQ(line.right - line.trim, 5);
    EXPECT_EQ(line.right, 7);

    const std::vector<std::uint8_t> blank(7, 0);
    const PlaneLine blankLine = DescribePlaneLine(data, FindInkedRange(blank.data(), 7), 7);
    // A row without ink yields an empty span.
    EXPECT_EQ(blankLine.left, blankLine.right);
}

}  // namespace
}  // namespace inkband::host::testing
