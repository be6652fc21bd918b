/*
 * Checks how rows of ink levels are packed into bytes and how their inked range is found and
 * passed on. Packed bytes are first compared with ones worked out by hand, then packing with known
 * blank runs is compared with packing that reads every pixel, and last UnpackPixels has to undo
 * PackPixels. The half-open range from FindInkedRange is what DescribePlaneLine, InkedBytesOf and
 * UnpackPixels work from. The random generators have fixed seeds, so a failing row comes back on
 * the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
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
    // At depth 2 the levels 3, 0, 1, 2 are the bits 11 00 01 10, which is 0xC6; the fifth level,
    // 2, starts a new byte as 10 and zeros fill it up to 0x80. The last 0x00 is the spare byte.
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
    // The first ink is at 2 and the last at 4, so the range is 2 to 5 with the end left out; the 0
    // at 3 lies between inked pixels and does not split it. The line keeps right at the row width
    // 7, so trim has to be 2.
    const std::vector<std::uint8_t> inked = {0, 0, 3, 0, 1, 0, 0};
    const InkedRange range = FindInkedRange(inked.data(), 7);
    EXPECT_EQ(range.left, 2);
    EXPECT_EQ(range.end, 5);
    std::uint8_t data[4] = {};
    const PlaneLine line = DescribePlaneLine(data, range, 7);
    EXPECT_EQ(line.data, data);
    EXPECT_EQ(line.left, 2);
    EXPECT_EQ(line.right - line.trim, 5);
    EXPECT_EQ(line.right, 7);

    const std::vector<std::uint8_t> blank(7, 0);
    const PlaneLine blankLine = DescribePlaneLine(data, FindInkedRange(blank.data(), 7), 7);
    EXPECT_EQ(blankLine.left, blankLine.right);
}

// Runs known to be level 0 are zeroed and passed over unread: the bytes and
// the inked range are those of reading every pixel, for runs at either end,
// inside a byte, across bytes and over the whole row.
TEST(PackPixels, BlankRunsGiveTheBytesAndRangeOfReadingEveryPixel) {
    struct Case {
        int width;
        std::vector<PixelRun> blank;
    };
    const Case cases[] = {
        {1, {{0, 1}}},       {9, {{0, 9}}},        {40, {{0, 17}}},          {40, {{23, 40}}},
        {40, {{3, 5}}},      {41, {{1, 39}}},      {70, {{0, 8}, {16, 24}, {62, 70}}},
        {130, {{5, 61}, {64, 65}, {66, 129}}},     {33, {}},
    };
    std::mt19937 random(7);
    for (const Case& test : cases) {
        for (const int depth : {1, 2, 4, 8}) {
            for (const bool inkOutside : {true, false}) {
                std::vector<std::uint8_t> levels(static_cast<std::size_t>(test.width));
                const unsigned top = (1U << depth) - 1;
                // Without ink outside the runs the whole row is 0 though the runs cover only part
                // of it, so both searches must agree on an empty range as well.
                for (std::uint8_t& level : levels) level = static_cast<std::uint8_t>(inkOutside ? random() % (top + 1) : 0);
                for (const PixelRun& run : test.blank) {
                    for (int x = run.begin; x < run.end; ++x) levels[static_cast<std::size_t>(x)] = 0;
                }
                SCOPED_TRACE("width " + std::to_string(test.width) + ", depth " + std::to_string(depth));
                std::vector<std::uint8_t> read;
                // Width 1 at depth 1 needs two bytes with the spare, so the vector has to shrink
                // from three as well as lose its old contents.
                std::vector<std::uint8_t> skipped(3, 0xAA);  // stale bytes from a row before
                PackPixels(levels.data(), test.width, depth, read);
                PackPixels(levels.data(), test.width, depth, skipped, test.blank);
                EXPECT_EQ(skipped, read);
                const InkedRange all = FindInkedRange(levels.data(), test.width);
                const InkedRange passed = FindInkedRange(levels.data(), test.width, test.blank);
                EXPECT_EQ(passed.left, all.left);
                EXPECT_EQ(passed.end, all.end);
            }
        }
    }
}

// The levels packed come back from the bytes that hold their inked range
// alone, the other bytes unread (here garbage), at every depth and for rows
// whose last byte is partly past the row.
TEST(UnpackPixels, GivesBackThePackedLevelsFromTheInkedBytes) {
    std::mt19937 random(9);
    for (const int depth : {1, 2, 4, 8}) {
        for (const int width : {1, 7, 9, 40, 61}) {
            for (const int trial : {0, 1, 2}) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", width " + std::to_string(width));
                std::vector<std::uint8_t> levels(static_cast<std::size_t>(width), 0);
                const unsigned top = (1U << depth) - 1;
                const auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
                // Inked from end to end, over a random stretch, or not at all.
                const int left = trial == 0 ? 0 : below(width);
                // The bound given to below is at least 1, since left is less than width. With
                // width 9 and left 4 it takes 0 to 4 off, so end falls between 5 and 9; trial 2
                // sets end to left and inks nothing.
                const int end = trial == 2 ? left : width - (trial == 0 ? 0 : below(width - left));
                for (int x = left; x < end; ++x) {
                    // A level drawn here may be 0, so the real inked range can be narrower than
                    // left to end; that is why it is measured again below.
                    levels[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(random() % (top + 1));
                }
                std::vector<std::uint8_t> bytes;
                PackPixels(levels.data(), width, depth, bytes);
                const InkedRange range = FindInkedRange(levels.data(), width);
                const InkedBytes inked = InkedBytesOf(range, depth);
                std::vector<std::uint8_t> garbled(bytes.size(), 0x5A);
                std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(inked.first),
                          bytes.begin() + static_cast<std::ptrdiff_t>(inked.end),
                          garbled.begin() + static_cast<std::ptrdiff_t>(inked.first));
                for (std::size_t b = 0; b < bytes.size(); ++b) {
                    if (b < inked.first || b >= inked.end) {
                        EXPECT_EQ(bytes[b], 0) << "byte " << b << " outside the inked bytes";
                    }
                }
                // The fill is not 0, so UnpackPixels must write the blank pixels outside the range
                // too, not just leave them alone.
                std::vector<std::uint8_t> back(static_cast<std::size_t>(width), 0xEE);
                UnpackPixels(garbled.data(), width, depth, range, back.data());
                EXPECT_EQ(back, levels);
            }
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
