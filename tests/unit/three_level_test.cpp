// Three-level planes: five 2-bit pixels of levels 0..2 packed into one byte,
// in place in the host's row, before the line is measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/three_level.h"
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
    return static_cast<int>(random() % static_cast<unsigned>(bound));
}

constexpr std::int16_t kTwoBits = 2;  // pixel shift of every packed plane

TEST(ThreeLevelTable, TellingRows) {
    const std::pair<int, int> rows[] = {{0x000, 0},  {0x001, 1},   {0x002, 2},   {0x003, 0},
                                        {0x004, 3},  {0x155, 121}, {0x2AA, 242}, {0x3FF, 0},
                                        {0x240, 189},  {0x100, 81},  {0x0C0, 0},   {0x200, 162}};
    for (const auto& [index, value] : rows) {
        EXPECT_EQ(threeLevelTable[static_cast<std::size_t>(index)], value) << "index " << std::hex << index;
    }
}

struct PackCase {
    const char* name;
    const char* bytes;
    std::int16_t left;
    std::int16_t right;
    std::int16_t trim;
    const char* packed;  // bytes 0 .. j-1 after packing
    std::int16_t packedRight;
    std::int16_t packedLeft;
};

const PackCase kPackCases[] = {
    {"four_pixels_of_one", "55", 0, 4, 0, "78", 4, 0},
    {"five_bytes_become_four", "92 40 1A A9 00", 0, 20, 0, "C4 01 F2 51", 16, 0},
    {"a_three_blanks_its_group", "00 03 05 54 00", 0, 20, 0, "00 00 79 00", 16, 8},
    // Bytes 0 and 1 are cleared; byte 2 is packed as it stands, pixel 8 too.
    {"left_9_clears_whole_bytes_before", "5A 96 40 00 00", 9, 20, 0, "00 03 00 00", 16, 4},
    // The range ends at pixel 13; the rest of byte 3 is packed as it stands.
    {"trim_counts_bytes_through_the_last_pixel", "00 00 00 15 AA", 0, 20, 6, "00 00 04 51", 16, 8},
    {"all_pixels_zero", "00 00 00", 0, 12, 0, "00 00 00", 12, 12},
    {"every_group_holds_a_three", "C0 30 0C 03 C0", 0, 20, 0, "00 00 00 00", 16, 16},
    {"levels_2_throughout", "AA AA AA AA AA", 0, 20, 0, "F2 F2 F2 F2", 16, 0},
};

class PackThreeLevelTable : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackThreeLevelTable, PacksInPlaceAndRewritesTheDescriptor) {
    const PackCase& c = GetParam();
    Bytes row = HexBytes(c.bytes);
    PlaneLine line{row.data(), c.right, c.left, c.trim, 0};
    PackThreeLevel(ModuleKernels(), line, kTwoBits);
    const Bytes packed = HexBytes(c.packed);
    EXPECT_EQ(Bytes(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(packed.size())), packed);
    EXPECT_EQ(line.data, row.data());
    EXPECT_EQ(line.right, c.packedRight);
    EXPECT_EQ(line.left, c.packedLeft);
    EXPECT_EQ(line.trim, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackThreeLevelTable, ::testing::ValuesIn(kPackCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(PackThreeLevel, InputBytesToPackedBytes) {
    const std::pair<int, int> lengths[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 5}, {10, 8}};
    for (const auto& [inputBytes, packedBytes] : lengths) {
        Bytes row(static_cast<std::size_t>(inputBytes), 0x55);
        PlaneLine line{row.data(), static_cast<std::int16_t>(inputBytes * 4), 0, 0, 0};
        PackThreeLevel(ModuleKernels(), line, kTwoBits);
        EXPECT_EQ(line.right, packedBytes * 4) << inputBytes << " input bytes";
    }
}

// The packed bytes by definition: group j holds pixels 5j .. 5j + 4 of the
// line (after the bytes before `left` are cleared), pixels past the last input
// byte read as 0, and any pixel of level 3 blanks its group.
Bytes PackedByDefinition(const Bytes& input, int inputBytes) {
    auto pixel = [&](int p) {
        if (p >= inputBytes * 4) return 0;
        return (input[static_cast<std::size_t>(p / 4)] >> (6 - 2 * (p % 4))) & 3;
    };
    Bytes packed;
    for (int group = 0; group * 5 < inputBytes * 4; ++group) {
        int value = 0;
        bool blank = false;
        for (int k = 0; k < 5; ++k) {
            const int level = pixel(group * 5 + k);
            blank = blank || level == 3;
            value = value * 3 + level;
        }
        packed.push_back(static_cast<std::uint8_t>(blank ? 0 : value));
    }
    return packed;
}

// Random rows inside guard bytes, on every vector path the processor can
// run: the packed bytes match the definition, the input bytes after the
// packed ones keep their values, and nothing outside bytes 0 .. n - 1 of the
// row is written. The guards hold level-1 pixels, so
// packing that read them would also show in the packed bytes.
TEST(PackThreeLevel, MatchesTheDefinitionAndWritesOnlyTheLine) {
    std::mt19937 random(42);
    constexpr int kGuard = 16;
    for (int trial = 0; trial < 3000; ++trial) {
        // Short lines, and long ones with blank stretches of every length,
        // which the packing skips a block at a time.
        const bool longLine = trial % 3 == 0;
        const int size = 1 + static_cast<int>(random() % (longLine ? 600 : 60));
        const unsigned blankPerSixteen = longLine ? 4 + static_cast<unsigned>(random() % 12) : 4;
        Bytes buffer(static_cast<std::size_t>(size + 2 * kGuard), 0x55);
        std::uint8_t* row = buffer.data() + kGuard;
        for (int i = 0; i < size; ++i) {
            // Mostly levels 0..2, sometimes a 3, often blank stretches.
            std::uint8_t byte = 0;
            for (int k = 0; k < 4; ++k) {
                const unsigned roll = random() % 16;
                const int level = roll < 7 ? 0 : roll < 11 ? 1 : roll < 15 ? 2 : 3;
                byte = static_cast<std::uint8_t>(byte << 2 | level);
            }
            row[i] = random() % 16 < blankPerSixteen ? 0 : byte;
        }
        const int pixels = size * 4;
        const auto left = static_cast<std::int16_t>(Below(random, pixels));
        const auto right = static_cast<std::int16_t>(left + 1 + Below(random, pixels - left));
        const auto trim = static_cast<std::int16_t>(Below(random, right - left));
        const int inputBytes = ((right - trim - 1) >> 2) + 1;
        const int clearedBytes = left >> 2;

        Bytes input(row, row + size);
        for (int i = 0; i < clearedBytes; ++i) input[static_cast<std::size_t>(i)] = 0;
        const Bytes want = PackedByDefinition(input, inputBytes);
        const int packedBytes = static_cast<int>(want.size());
        int firstInk = packedBytes;
        for (int j = packedBytes - 1; j >= 0; --j) {
            if (want[static_cast<std::size_t>(j)] != 0) firstInk = j;
        }
        const Bytes before = buffer;
        SCOPED_TRACE("trial " + std::to_string(trial));

        for (const VectorPath path : PathsThisMachineRuns()) {
            SCOPED_TRACE(NameOf(path));
            buffer = before;
            PlaneLine line{row, right, left, trim, 0};
            PackThreeLevel(KernelsFor(path), line, kTwoBits);
            ASSERT_EQ(Bytes(row, row + packedBytes), want);
            ASSERT_EQ(line.right, packedBytes * 4);
            ASSERT_EQ(line.left, firstInk * 4);
            ASSERT_EQ(line.trim, 0);
            for (int i = packedBytes; i < inputBytes; ++i) ASSERT_EQ(row[i], input[static_cast<std::size_t>(i)]) << i;
            for (int i = 0; i < kGuard; ++i) ASSERT_EQ(buffer[static_cast<std::size_t>(i)], 0x55) << "before the row";
            for (std::size_t i = static_cast<std::size_t>(kGuard + inputBytes); i < buffer.size(); ++i) {
                ASSERT_EQ(buffer[i], before[i]) << "past the range, byte " << i - kGuard;
            }
        }
    }
}

}  // namespace
}  // namespace inkband
