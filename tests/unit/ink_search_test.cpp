// Where a plane line's ink lies: by byte, by pixel, and the cleaned edge bytes
// of the inked span.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/ink_search.h"
#include "support/hex_bytes.h"
#include "support/line_kernels_under_test.h"

namespace inkband {
namespace {

using test::HexBytes;
using Bytes = std::vector<std::uint8_t>;

// A draw in [0, bound) for a positive bound, as an int like the ranges it
// picks. Plain modulo rather than a distribution: the seeded cases come out
// the same with every standard library.
int Below(std::mt19937& random, int bound) {
    // The cast keeps the division unsigned, so the remainder is never negative and fits an int
    // again. A bound of 0 would divide by zero, which is why callers pass ranges that hold at
    // least one value.
    return static_cast<int>(random() % static_cast<unsigned>(bound));
}

// ---------------------------------------------------------------------------
// FindInkBytes

struct InkBytesCase {
    const char* name;
    const char* bytes;
    // Turns a pixel index into a byte index: pixel >> shift. 3 goes with 1 bit per pixel, 2 with 2
    // bits, 1 with 4 bits and 0 with 8 bits.
    std::int16_t shift;
    std::int16_t left;
    std::int16_t right;
    // Pixels taken off the right end: the range is [left, right - trim).
    std::int16_t trim;
    std::int16_t result;
    // Byte indexes counted from the start of the line, not from left. Both are 0 when the result
    // is kNoInk, so only the result tells a blank range from ink in byte 0.
    std::int32_t first;
    std::int32_t last;
};

// The searched bytes run from left >> shift to (right - trim - 1) >> shift. In four_bits_per_pixel
// that is 5 >> 1 = 2 to 9 >> 1 = 4. In first_byte_past_last it is 1 to 6 >> 3 = 0, so nothing is
// searched. left_equals_right would still give byte 0 to byte 0, with ink in it: an empty pixel
// range has to be recognised from the pixels, not from the byte indexes.
const InkBytesCase kInkBytesCases[] = {
    {"two_inked_bytes", "00 00 05 00 07 00", 3, 0, 48, 0, kInk, 2, 4},
    // Bytes 1 through 9 are searched; bytes 0 and 10 lie outside the range.
    {"trim_and_left_bound_the_search", "FF 00 00 00 01 00 00 00 00 00 FF 00 FF", 3, 10, 100, 20, kInk, 4, 4},
    {"range_without_ink", "00 00 00 00", 3, 0, 32, 0, kNoInk, 0, 0},
    {"first_byte_past_last", "FF FF FF FF", 3, 10, 12, 5, kNoInk, 0, 0},
    {"range_end_before_byte_zero", "FF FF", 3, 0, 3, 5, kNoInk, 0, 0},
    {"left_equals_right", "FF FF", 3, 4, 4, 0, kNoInk, 0, 0},
    // Whole bytes: pixel 0 lies outside the range but shares byte 0 with it.
    {"edge_byte_counts_as_inked", "80 00 00", 3, 3, 24, 0, kInk, 0, 0},
    {"edge_byte_at_the_end", "00 00 01", 3, 0, 17, 0, kInk, 2, 2},
    {"four_bits_per_pixel", "00 00 0F 00 F0 00", 1, 5, 12, 2, kInk, 2, 4},
    {"two_bits_per_pixel", "03 00 00 C0 00", 2, 4, 20, 4, kInk, 3, 3},
    {"eight_bits_per_pixel", "09 00 07 00 01", 0, 1, 5, 1, kInk, 2, 2},
};

class FindInkBytesTable : public ::testing::TestWithParam<InkBytesCase> {};

TEST_P(FindInkBytesTable, GivesFirstAndLastNonZeroByteOfTheRange) {
    const InkBytesCase& c = GetParam();
    Bytes bytes = HexBytes(c.bytes);
    // The initializer takes right before left, the reverse of the order in the case table.
    const PlaneLine line{bytes.data(), c.right, c.left, c.trim, 0};
    // No case expects -7, so a search that leaves an output unwritten fails, including in the
    // cases without ink, where 0 is expected.
    std::int32_t first = -7;
    std::int32_t last = -7;
    EXPECT_EQ(FindInkBytes(ModuleKernels(), line, c.shift, first, last), c.result);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FindInkBytesTable, ::testing::ValuesIn(kInkBytesCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(FindInkBytes, NullDataIsBlank) {
    const PlaneLine line{nullptr, 64, 0, 0, 0};
    // Starts away from 0 to show that a null line still writes both outputs. Here null counts as a
    // blank line, whereas FindInkPixels refuses it with -1.
    std::int32_t first = 5;
    std::int32_t last = 5;
    EXPECT_EQ(FindInkBytes(ModuleKernels(), line, 3, first, last), kNoInk);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

// The whole-byte scans step eight bytes at a time; every alignment of the
// range and of the ink against those steps must give the byte-wise answer.
TEST(FindInkBytes, AgreesWithAByteByByteScanOnLongLines) {
    // The fixed seed makes a trial number in a failure message point to the same case on the next
    // run. Adding, removing or reordering a draw changes the trials that follow.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        const int size = 1 + static_cast<int>(random() % 80);
        Bytes bytes(static_cast<std::size_t>(size), 0);
        const int inked = static_cast<int>(random() % 4);
        // Up to three non-zero bytes, which may land on the same index; with inked at 0 the line
        // stays blank. Both sides of the assignment draw from random, and since C++17 the right
        // side is evaluated first, so the sequence is fixed.
        for (int k = 0; k < inked; ++k) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(1 + random() % 255);
        const std::int16_t shift = static_cast<std::int16_t>(random() % 4);
        const int pixels = size << shift;
        // Each draw bounds the next: left is below pixels, right lies in (left, pixels], and trim
        // is smaller than right - left. At least one pixel therefore remains, and Below never gets
        // a bound of 0. The largest line, 80 bytes at shift 3, has 640 pixels and fits 16 bits.
        const std::int16_t left = static_cast<std::int16_t>(Below(random, pixels));
        const std::int16_t right = static_cast<std::int16_t>(left + 1 + Below(random, pixels - left));
        const std::int16_t trim = static_cast<std::int16_t>(Below(random, right - left));
        // Exactly the bytes the range covers: reading past them is a fault.
        const int to = (right - trim - 1) >> shift;
        // With right 20, trim 3 and shift 3, the last pixel is 16 and its byte is 2, so three
        // bytes are copied and the vector ends right behind them.
        Bytes range(bytes.begin(), bytes.begin() + to + 1);

        std::int32_t wantFirst = 0;
        std::int32_t wantLast = 0;
        std::int16_t want = kNoInk;
        // The expected answer works on whole bytes, like the search: ink to the left of the range
        // but in its first byte counts. wantFirst is set only while want is still kNoInk, wantLast
        // at every inked byte.
        for (int i = left >> shift; i <= to; ++i) {
            if (range[static_cast<std::size_t>(i)] == 0) continue;
            if (want == kNoInk) wantFirst = i;
            wantLast = i;
            want = kInk;
        }
        const PlaneLine line{range.data(), right, left, trim, 0};
        std::int32_t first = -1;
        std::int32_t last = -1;
        ASSERT_EQ(FindInkBytes(ModuleKernels(), line, shift, first, last), want) << "trial " << trial;
        ASSERT_EQ(first, wantFirst) << "trial " << trial;
        ASSERT_EQ(last, wantLast) << "trial " << trial;
    }
}

// ---------------------------------------------------------------------------
// FindInkPixels and MaskEdgeBytes

struct PixelCase {
    const char* name;
    const char* bytes;
    // Bits per pixel, where the byte search above takes a shift instead.
    std::int16_t bits;
    std::int16_t left;
    std::int16_t count;
    // FindInkPixels
    std::int16_t pixelLeft;
    // 0 when the range has no ink; pixelLeft then keeps the left that was passed in.
    std::int16_t pixelCount;
    // MaskEdgeBytes
    std::int16_t byteLeft;
    // Whole bytes after the start byte. An end byte that the span fills to its last pixel is
    // counted here; one filled only in part is not, and goes to the second edge byte.
    std::int16_t byteCount;
    // The start and end byte with the pixels outside the span cleared. A second byte of 00 means
    // there is no separate end byte: the span ends in its start byte or on a byte boundary.
    const char* edge;
};

// Traced for four_bits_edges_both_cleared: pixels 1 to 6 of 1F F2 00 34 56 are F F 2 0 0 3, so the
// span keeps left 1 and count 6. It starts in byte 0, where 1F is cleaned to 0F, and ends in byte
// 3, where 34 is cleaned to 30. Bytes 1 and 2 lie between, hence byteCount 2.
const PixelCase kPixelCases[] = {
    {"pixels_2_and_9", "0C 00 30", 2, 0, 12, 2, 8, 0, 1, "0C 30"},
    {"span_inside_full_bytes", "FF 00 FF", 2, 3, 6, 3, 6, 0, 1, "03 C0"},
    {"span_inside_one_byte_merges", "FF", 1, 2, 3, 2, 3, 0, 0, "38 00"},
    {"span_ends_on_byte_boundary", "00 81 00 00", 1, 0, 32, 8, 8, 1, 0, "81 00"},
    {"no_ink_keeps_left", "00 00 00", 4, 1, 4, 1, 0, 0, 0, "00 00"},
    {"ink_only_outside_the_range", "F0 00 0F", 1, 4, 16, 4, 0, 0, 0, "00 00"},
    {"ink_only_in_partial_start_byte", "81", 1, 1, 6, 1, 0, 0, 0, "00 00"},
    {"four_bits_edges_both_cleared", "1F F2 00 34 56", 4, 1, 6, 1, 6, 0, 2, "0F 30"},
    {"four_bits_two_adjacent_bytes", "0F F0", 4, 1, 2, 1, 2, 0, 0, "0F F0"},
    // At 8 bits every span ends on a byte boundary.
    {"eight_bits", "00 05 00 07 00", 8, 0, 5, 1, 3, 1, 2, "05 00"},
    {"zero_count", "FF", 1, 3, 0, 3, 0, 0, 0, "00 00"},
    // Whole zero bytes between the ends are skipped, not mistaken for the end.
    {"long_gap_of_zero_bytes", "40 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02", 1, 0, 152, 1, 150, 0, 17,
     "40 02"},
};

class PixelSearchTable : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelSearchTable, FindInkPixelsNarrowsToTheInkedPixels) {
    const PixelCase& c = GetParam();
    const Bytes bytes = HexBytes(c.bytes);
    std::int16_t left = c.left;
    std::int16_t count = c.count;
    // A blank range also returns 0; -1 is kept for refused arguments, and a count of 0 is what
    // reports the lack of ink.
    EXPECT_EQ(FindInkPixels(ModuleKernels(), bytes.data(), c.bits, left, count), 0);
    EXPECT_EQ(left, c.pixelLeft);
    EXPECT_EQ(count, c.pixelCount);
}

TEST_P(PixelSearchTable, MaskEdgeBytesGivesTheByteSpanAndCleanedEdges) {
    const PixelCase& c = GetParam();
    const Bytes bytes = HexBytes(c.bytes);
    // The cleaned bytes go to the edge pair alone; this copy proves that the line itself is not
    // modified.
    const Bytes before = bytes;
    std::int16_t left = c.left;
    std::int16_t count = c.count;
    std::uint8_t edge[2] = {0xAA, 0xAA};
    EXPECT_EQ(MaskEdgeBytes(ModuleKernels(), bytes.data(), c.bits, &left, &count, edge), 0);
    EXPECT_EQ(left, c.byteLeft);
    EXPECT_EQ(count, c.byteCount);
    EXPECT_EQ(Bytes(edge, edge + 2), HexBytes(c.edge));
    EXPECT_EQ(bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelSearchTable, ::testing::ValuesIn(kPixelCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct RefusalCase {
    const char* name;
    std::int16_t bits;
    std::int16_t left;
    std::int16_t count;
};

// The end, left + count, may be at most 32767: 30000 + 3000 = 33000 and 32767 + 1 = 32768 are both
// refused.
const RefusalCase kRefusals[] = {
    {"three_bits", 3, 0, 8},         {"zero_bits", 0, 0, 8},         {"sixteen_bits", 16, 0, 8},
    {"negative_left", 1, -1, 8},     {"negative_count", 1, 0, -1},   {"end_past_32767", 1, 30000, 3000},
    {"end_just_past_32767", 8, 32767, 1},
};

class PixelSearchRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PixelSearchRefusal, LeavesLeftAndCountAsTheyWere) {
    const RefusalCase& c = GetParam();
    // Eight bytes are far too few for the cases near pixel 32767 (pixel 30000 at 1 bit is in byte
    // 3750), so the refusal has to come before the data is read.
    const Bytes bytes(8, 0xFF);
    std::int16_t left = c.left;
    std::int16_t count = c.count;
    EXPECT_EQ(FindInkPixels(ModuleKernels(), bytes.data(), c.bits, left, count), -1);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(count, c.count);

    std::uint8_t edge[2] = {0xAA, 0xAA};
    // Reuses left and count, which still hold the case's values because the first search left them
    // alone.
    EXPECT_EQ(MaskEdgeBytes(ModuleKernels(), bytes.data(), c.bits, &left, &count, edge), -1);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(edge[0], 0);  // the pair is cleared before the search refuses
    EXPECT_EQ(edge[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelSearchRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(FindInkPixels, RefusesNullData) {
    std::int16_t left = 0;
    std::int16_t count = 8;
    EXPECT_EQ(FindInkPixels(ModuleKernels(), nullptr, 1, left, count), -1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(count, 8);
}

TEST(FindInkPixels, AcceptsARangeEndingAtPixel32767) {
    // 32767 pixels at 1 bit: the byte holding pixel 32766 is the last one read.
    Bytes bytes(4096, 0);
    // Byte 4095 starts at pixel 32760, and 0x02 is the seventh pixel from the left, so 32766.
    bytes[4095] = 0x02;  // pixel 32766
    std::int16_t left = 30000;
    // 30000 + 2767 = 32767, the largest end that is accepted.
    std::int16_t count = 2767;
    EXPECT_EQ(FindInkPixels(ModuleKernels(), bytes.data(), 1, left, count), 0);
    EXPECT_EQ(left, 32766);
    EXPECT_EQ(count, 1);
}

TEST(MaskEdgeBytes, RefusesMissingArgumentsWithoutWriting) {
    const Bytes bytes{0xFF};
    std::int16_t left = 0;
    std::int16_t count = 8;
    std::uint8_t edge[2] = {0xAA, 0xAA};
    EXPECT_EQ(MaskEdgeBytes(ModuleKernels(), bytes.data(), 1, nullptr, &count, edge), -1);
    EXPECT_EQ(MaskEdgeBytes(ModuleKernels(), bytes.data(), 1, &left, nullptr, edge), -1);
    // Still the fill value: a missing left or count is refused before the pair is cleared, unlike
    // a bad depth or range, which leaves it zeroed.
    EXPECT_EQ(edge[0], 0xAA);
    EXPECT_EQ(edge[1], 0xAA);
    EXPECT_EQ(MaskEdgeBytes(ModuleKernels(), bytes.data(), 1, &left, &count, nullptr), -1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(count, 8);
}

// The first and last inked pixel of [left, left + count), pixel by pixel.
struct InkedSpan {
    // -1 stands for no ink, since 0 is a valid pixel index.
    int first = -1;
    int last = -1;
};

InkedSpan SpanByPixels(const Bytes& bytes, int bits, int left, int count) {
    const int perByte = 8 / bits;
    InkedSpan span;
    for (int p = left; p < left + count; ++p) {
        const int byte = bytes[static_cast<std::size_t>(p / perByte)];
        // The leftmost pixel sits in the highest bits. For pixel 9 at 2 bits: byte 2, position 1
        // in it, shift 8 - 2 * 2 = 4, mask 3.
        const int value = (byte >> (8 - bits * (p % perByte + 1))) & ((1 << bits) - 1);
        if (value == 0) continue;
        if (span.first < 0) span.first = p;
        span.last = p;
    }
    return span;
}

// Both searches against a pixel-by-pixel walk, over random lines with sparse
// ink, ranges that start and end anywhere in a byte, and all four depths. The
// line is cut right after the byte that holds the range's last pixel, so a
// read past it shows in the sanitizer build.
TEST(PixelSearch, AgreesWithAPixelByPixelWalk) {
    std::mt19937 random(7);
    const std::int16_t depths[] = {1, 2, 4, 8};
    for (int trial = 0; trial < 4000; ++trial) {
        const std::int16_t bits = depths[random() % 4];
        const int perByte = 8 / bits;
        const int size = 1 + static_cast<int>(random() % 40);
        Bytes line(static_cast<std::size_t>(size), 0);
        const int dots = static_cast<int>(random() % 4);
        // Sets single bits, so one dot inks a pixel at whatever depth was drawn, and dots in the
        // same byte add up.
        for (int k = 0; k < dots; ++k) line[random() % line.size()] |= static_cast<std::uint8_t>(1u << (random() % 8));
        const int pixels = size * perByte;
        const int left = Below(random, pixels);
        const int count = 1 + Below(random, pixels - left);
        // At 4 bits, left 3 and count 4 end at pixel 6, which is in byte 3, so four bytes are
        // kept.
        const Bytes bytes(line.begin(), line.begin() + (left + count - 1) / perByte + 1);
        const InkedSpan want = SpanByPixels(bytes, bits, left, count);
        SCOPED_TRACE("trial " + std::to_string(trial));

        std::int16_t pixelLeft = static_cast<std::int16_t>(left);
        std::int16_t pixelCount = static_cast<std::int16_t>(count);
        ASSERT_EQ(FindInkPixels(ModuleKernels(), bytes.data(), bits, pixelLeft, pixelCount), 0);
        if (want.first < 0) {
            // The two searches report a blank range differently: this one keeps left, while
            // MaskEdgeBytes below sets its left to 0.
            ASSERT_EQ(pixelLeft, left);
            ASSERT_EQ(pixelCount, 0);
        } else {
            ASSERT_EQ(pixelLeft, want.first);
            ASSERT_EQ(pixelCount, want.last - want.first + 1);
        }

        std::int16_t byteLeft = static_cast<std::int16_t>(left);
        std::int16_t byteCount = static_cast<std::int16_t>(count);
        std::uint8_t edge[2] = {0xAA, 0xAA};
        ASSERT_EQ(MaskEdgeBytes(ModuleKernels(), bytes.data(), bits, &byteLeft, &byteCount, edge), 0);
        if (want.first < 0) {
            ASSERT_EQ(byteLeft, 0);
            ASSERT_EQ(byteCount, 0);
            ASSERT_EQ(edge[0], 0);
            ASSERT_EQ(edge[1], 0);
            continue;
        }
        // Cleaning the line as a caller does leaves exactly the inked span's
        // pixels, and both edge bytes hold ink.
        Bytes cleaned = bytes;
        ASSERT_NE(edge[0], 0);
        cleaned[static_cast<std::size_t>(byteLeft)] = edge[0];
        // The end byte follows the start byte and the byteCount whole bytes. When edge[1] is 0
        // this index lies past the span and possibly past the vector, so it must not be written. A
        // real end byte cannot be 0, because it holds the last inked pixel.
        if (edge[1] != 0) cleaned[static_cast<std::size_t>(byteLeft + byteCount + 1)] = edge[1];
        // For the table's pixels_2_and_9 this gives 0 + 1 + 1 = 2; for eight_bits, without a
        // separate end byte, 1 + 2 + 0 = 3.
        const int spanEndByte = byteLeft + byteCount + (edge[1] != 0 ? 1 : 0);
        ASSERT_EQ(byteLeft, want.first / perByte);
        ASSERT_EQ(spanEndByte, want.last / perByte);
        // Walks only the bytes of the span; cleaning does not touch the bytes before and after it,
        // which may still hold ink from outside the range.
        for (int p = byteLeft * perByte; p < (spanEndByte + 1) * perByte; ++p) {
            const bool inside = p >= want.first && p <= want.last;
            // With a count of 1 the walk becomes a test of one pixel: first is p if it has ink,
            // otherwise -1.
            const InkedSpan original = SpanByPixels(bytes, bits, p, 1);
            const InkedSpan now = SpanByPixels(cleaned, bits, p, 1);
            ASSERT_EQ(now.first >= 0, inside && original.first >= 0) << "pixel " << p;
        }
    }
}

// ---------------------------------------------------------------------------
// ZeroBytes

TEST(ZeroBytes, ClearsExactlyTheGivenBytesAtEveryAlignment) {
    for (int offset = 0; offset < 8; ++offset) {
        // The highest byte cleared is 7 + 19 - 1 = 25, so bytes after the cleared run remain
        // within the 32 to show an overrun. A length of -1 must clear nothing, just as 0 does.
        for (int n = -1; n < 20; ++n) {
            Bytes bytes(32, 0xA5);
            ZeroBytes(bytes.data() + offset, n);
            for (int i = 0; i < 32; ++i) {
                const bool cleared = i >= offset && i < offset + n;
                ASSERT_EQ(bytes[static_cast<std::size_t>(i)], cleared ? 0x00 : 0xA5)
                    << "offset " << offset << " n " << n << " byte " << i;
            }
        }
    }
}

// The length is not 0, so it is the null address itself that has to stop the write.
TEST(ZeroBytes, NullAddressDoesNothing) { ZeroBytes(nullptr, 16); }

}  // namespace
}  // namespace inkband
