// Bit depth and three-level packing of every input plane, for every plane
// profile a layout can have.
#include <gtest/gtest.h>

#include <vector>

#include "mode/layout_selection.h"
#include "mode/plane_depth.h"

namespace inkband {
namespace {

// Checks a fixed table of print modes, and then a sweep over many more, against the layout, depth
// and packing that the selection functions give. A case goes through SelectLayout first, and its
// input planes are then asked one by one for depth and packing. Those calls get the mode and not
// the layout, so the functions must agree on the layout by themselves. A separate test ties a
// depth to the shift that turns pixels into bytes.
struct ProfileCase {
    const char* why;
    PrintMode mode;  // qualityCode, mediaCode, inkModeA, inkModeB, inkModeC
    std::int16_t layout;
    // The length of this list is also the number of planes queried, so it must match the layout's
    // input planes: a list that is too short would leave the last planes unchecked.
    std::vector<std::int16_t> depths;   // per input plane
    std::vector<std::int16_t> packing;  // per input plane, exactly as returned
};

// The packing flag is the table's bit itself (32) where the table decides,
// and 1 where an override rule does.
TEST(PlaneProfiles, DepthAndPackingOfEveryProfile) {
    // Table and override can meet in one layout. Quality 10 with all other codes 0 gives layout 3
    // with packing 32 32 0 0. Setting inkModeB to 1 gives layout 4, where planes 0 and 1 still
    // carry 32 from the table and plane 3 carries 1 from the rule.
    const ProfileCase cases[] = {
        {"layout 1 by rule 1 (the table says 22)", {10, 7, 1, 0, 0}, 1, {1}, {0}},
        {"layout 1 by rule 1, row 0", {20, 0, 1, 0, 0}, 1, {1}, {0}},
        {"layout 3, table row 1", {15, 0, 0, 0, 0}, 3, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {"layout 3, table row 2", {10, 0, 0, 0, 0}, 3, {2, 2, 1, 1}, {32, 32, 0, 0}},
        {"layout 3, table row 3", {5, 0, 0, 0, 0}, 3, {4, 4, 2, 1}, {0, 0, 0, 0}},
        {"layout 3, row 3 with inkModeB 1", {5, 0, 0, 1, 0}, 3, {4, 4, 2, 1}, {0, 0, 0, 0}},
        {"layout 4 by rule 2", {10, 0, 0, 1, 0}, 4, {2, 2, 1, 2}, {32, 32, 0, 1}},
        {"layout 4 by rule 3, class 1, row 3", {5, 8, 0, 1, 0}, 4, {2, 2, 1, 2}, {32, 32, 0, 1}},
        {"layout 4 by rule 3, class 16, row 2", {10, 56, 0, 1, 0}, 4, {2, 2, 1, 2}, {32, 32, 0, 1}},
        {"layout 4, table row 2", {10, 27, 0, 0, 0}, 4, {4, 4, 2, 2}, {0, 0, 0, 0}},
        {"layout 4, table row 3", {5, 18, 0, 0, 0}, 4, {4, 4, 2, 2}, {0, 0, 0, 0}},
        {"layout 5, table row 2", {10, 7, 0, 0, 0}, 5, {2, 2, 1, 1, 2}, {32, 32, 0, 0, 32}},
        {"layout 5, table row 3", {5, 56, 0, 0, 0}, 5, {2, 2, 1, 1, 2}, {32, 32, 0, 0, 32}},
        {"layout 5 by rule 6, row 2", {10, 0, 0, 0, 1}, 5, {2, 2, 1, 1, 2}, {1, 1, 0, 0, 1}},
        {"layout 5 by rule 6, row 3", {5, 0, 0, 0, 2}, 5, {2, 2, 1, 1, 2}, {1, 1, 0, 0, 1}},
        {"layout 7, table row 4", {0, 51, 0, 0, 0}, 7, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}},
        {"layout 8, table row 2", {10, 15, 0, 0, 0}, 8, {4, 4, 2, 2, 4}, {0, 0, 0, 0, 0}},
        {"layout 8, table row 3", {5, 40, 0, 0, 0}, 8, {4, 4, 2, 2, 4}, {0, 0, 0, 0, 0}},
        {"layout 10 by rule 4, row 0 (the table row is zero)", {20, 51, 1, 0, 0}, 10, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}},
        {"layout 10 by rule 4, row 2", {10, 42, 1, 0, 0}, 10, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}},
        {"layout 10 by rule 4, row 4", {0, 51, 1, 0, 0}, 10, {4, 4, 4, 4, 4}, {0, 0, 0, 0, 0}},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.why);
        // With a wrong layout the plane lists below would mean nothing, so the whole test ends
        // here, later cases included.
        ASSERT_EQ(SelectLayout(c.mode), c.layout);
        std::vector<std::int16_t> depths;
        std::vector<std::int16_t> packing;
        for (std::int16_t plane = 0; plane < static_cast<std::int16_t>(c.depths.size()); ++plane) {
            depths.push_back(SelectDepth(c.mode, plane));
            packing.push_back(SelectPacking(c.mode, plane));
        }
        EXPECT_EQ(depths, c.depths);
        EXPECT_EQ(packing, c.packing);
    }
}

// The shift is the base-2 logarithm of the pixels in a byte: 8, 4 and 2 pixels at 1, 2 and 4 bits.
// A row of 20 pixels at depth 2 thus takes 20 >> 2 = 5 bytes.
TEST(PlaneProfiles, PixelShiftOfEachDepth) {
    EXPECT_EQ(PixelShiftOfDepth(1), 3);
    EXPECT_EQ(PixelShiftOfDepth(2), 2);
    EXPECT_EQ(PixelShiftOfDepth(4), 1);
    // A shift of 0 would be a usable value, one pixel per byte, so an invalid depth has to be
    // reported by a negative number.
    const std::int16_t invalidDepths[] = {0, 3, 5, 8, -1};
    for (std::int16_t depth : invalidDepths) EXPECT_LT(PixelShiftOfDepth(depth), 0) << "depth " << depth;
}

// Whatever the mode, the layout it gets has a valid depth for each of its
// input planes, and only 2-bit planes are packed.
TEST(PlaneProfiles, EveryChosenLayoutHasValidDepths) {
    // The ranges multiply to 5 * 61 * 3 * 3 * 4 = 10980 modes.
    const std::int16_t qualities[] = {0, 5, 10, 15, 20};
    for (std::int16_t quality : qualities) {
        for (std::int16_t media = 0; media <= 60; ++media) {
            for (std::int16_t a = 0; a <= 2; ++a) {
                for (std::int16_t b = 0; b <= 2; ++b) {
                    for (std::int16_t c = 0; c <= 3; ++c) {
                        const PrintMode mode{quality, media, a, b, c};
                        const std::int16_t layout = SelectLayout(mode);
                        for (std::int16_t plane = 0; plane < FactsOfLayout(layout).inPlaneCount; ++plane) {
                            const std::int16_t depth = SelectDepth(mode, plane);
                            EXPECT_TRUE(depth == 1 || depth == 2 || depth == 4)
                                << "layout " << layout << ", plane " << plane << ", depth " << depth << ", mode "
                                << quality << " " << media << " " << a << " " << b << " " << c;
                            // Nonzero is the test for packed, since the flag may be 32 or 1.
                            if (SelectPacking(mode, plane) != 0) {
                                // The rule holds in one direction: plane 2 of layout 3 at quality
                                // 5 has 2 bits and is not packed.
                                EXPECT_EQ(depth, 2) << "a packed plane of layout " << layout;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace inkband
