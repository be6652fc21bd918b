#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/ink_model.h"

namespace inkband::host::testing {
namespace {

// The braces pick the iterator-pair constructor, as pointers do not convert to bytes; the
// terminating zero is left out, so it never counts as a plane.
std::vector<std::uint8_t> Letters(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

TEST(InkRoles, RankPlanesDarkestFirstWithinTheirChannel) {
    const std::vector<InkRole> roles = InkRolesOf(Letters("cmYkHh"));
    EXPECT_EQ(roles[0].channel, InkChannel::Cyan);
    EXPECT_EQ(roles[0].tiers, 1);
    EXPECT_EQ(roles[3].channel, InkChannel::Black);
    EXPECT_EQ(roles[3].tier, 2);  // k darkest of k, H, h
    EXPECT_EQ(roles[4].tier, 1);
    EXPECT_EQ(roles[5].tier, 0);
    // Tier 0 is the lightest, so the darkest plane has tier tiers - 1. Listing K before k makes K
    // the darker here, although k was the darkest in the layout above.
    const std::vector<InkRole> twoBlacks = InkRolesOf(Letters("CMYKk"));
    EXPECT_EQ(twoBlacks[3].tier, 1);
    EXPECT_EQ(twoBlacks[4].tier, 0);
}

// The tiers of a channel always add up to its amount, and at full amount only
// the darkest plane prints: in the model, and in the tables made from it.
TEST(InkRoles, TiersShareTheAmountWithoutLoss) {
    for (int tiers = 1; tiers <= 4; ++tiers) {
        for (int step = 0; step <= 20; ++step) {
            const double amount = step / 20.0;
            double sum = 0;
            for (int tier = 0; tier < tiers; ++tier) {
                const InkRole role{InkChannel::Black, tier, tiers};
                const double coverage = TierCoverage(role, amount);
                ASSERT_GE(coverage, 0.0);
                ASSERT_LE(coverage, 1.0);
                // The exact comparison holds because 20 / 20.0 is exactly 1.0, so the last step
                // does reach this check.
                if (amount == 1.0) {
                    EXPECT_EQ(coverage, tier == tiers - 1 ? 1.0 : 0.0);
                }
                sum += coverage * role.Strength();
            }
            EXPECT_NEAR(sum, amount, 1e-9) << tiers << " tiers at " << amount;
        }
        std::vector<TierTable> tables;
        for (int tier = 0; tier < tiers; ++tier) tables.push_back(MakeTierTable({InkChannel::Black, tier, tiers}));
        for (std::size_t amount = 0; amount < 256; ++amount) {
            double sum = 0;
            for (int tier = 0; tier < tiers; ++tier) {
                const std::uint16_t coverage = tables[static_cast<std::size_t>(tier)][amount];
                ASSERT_LE(coverage, kFullCoverage);
                if (amount == 0) {
                    EXPECT_EQ(coverage, 0);
                }
                if (amount == 255) {
                    EXPECT_EQ(coverage, tier == tiers - 1 ? kFullCoverage : 0);
                }
                // Tier t inks (t + 1) / tiers of full strength: with two tiers, the light plane at
                // full coverage counts for half and the dark one for all of it.
                sum += static_cast<double>(coverage) * (tier + 1) / tiers;
            }
            // Table entries are integers, so the sum may miss the exact amount by rounding; the
            // tolerance allows one coverage unit per tier.
            EXPECT_NEAR(sum, static_cast<double>(amount) * kFullCoverage / 255.0, tiers) << tiers << " tiers at " << amount;
        }
    }
}

// Grey goes to black beside colour inks; black alone takes a colour's
// luminance, so that pure colours still print (they printed as paper when
// black took only their grey part).
TEST(Separation, MovesGreyToBlackOnlyWhenTheLayoutHasBlack) {
    struct Case {
        std::uint8_t rgb[3];
        BlackInk black;
        ChannelAmounts expected;
    };
    const Case cases[] = {
        {{64, 128, 255}, BlackInk::WithColour, {191, 127, 0, 0}},
        {{51, 51, 51}, BlackInk::WithColour, {0, 0, 0, 204}},
        {{51, 51, 51}, BlackInk::None, {204, 204, 204, 0}},
        {{200, 90, 30}, BlackInk::WithColour, {0, 110, 170, 55}},
        {{51, 51, 51}, BlackInk::Alone, {0, 0, 0, 204}},
        {{255, 0, 0}, BlackInk::Alone, {0, 0, 0, 178}},
        {{0, 0, 255}, BlackInk::Alone, {0, 0, 0, 227}},
        {{200, 90, 30}, BlackInk::Alone, {0, 0, 0, 139}},
        {{255, 255, 255}, BlackInk::Alone, {0, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        const ChannelAmounts amounts = SeparatePixel(test.rgb[0], test.rgb[1], test.rgb[2], test.black);
        EXPECT_EQ(amounts.cyan, test.expected.cyan);
        EXPECT_EQ(amounts.magenta, test.expected.magenta);
        EXPECT_EQ(amounts.yellow, test.expected.yellow);
        EXPECT_EQ(amounts.black, test.expected.black);
    }
}

// A row separated and rendered back (at 256 levels a plane, so that the
// levels barely round) gives its colours back, with and without black and
// with tiered planes; grey rows separate as their RGB equals.
TEST(Separation, RenderingTheCoverageGivesTheColourBack) {
    const std::vector<std::uint8_t> rgb = {200, 90, 30, /**/ 0, 0, 0, /**/ 255, 255, 255, /**/ 17, 240, 128, /**/ 99, 99, 99};
    const std::vector<std::uint8_t> grey = {99};
    constexpr int kPixels = 5;
    for (const char* letters : {"CMYK", "CMYkH", "CMYKk", "CMY", "CcMmYKkH"}) {
        SCOPED_TRACE(letters);
        const Separator separator(Letters(letters));
        const std::size_t planes = separator.roles().size();
        // Sized in full before the loop, because planeRows keeps pointers into these rows and they
        // must not move.
        std::vector<std::vector<std::uint8_t>> levels(planes, std::vector<std::uint8_t>(kPixels));
        std::vector<const std::uint8_t*> planeRows;
        for (std::size_t plane = 0; plane < planes; ++plane) {
            std::vector<std::uint16_t> coverage(kPixels);
            separator.WithCoverage(plane, rgb.data(), RowPixels::Rgb, [&coverage](auto coverageAt) {
                for (int x = 0; x < kPixels; ++x) coverage[static_cast<std::size_t>(x)] = coverageAt(x);
            });
            std::uint16_t greyCoverage = 0;
            separator.WithCoverage(plane, grey.data(), RowPixels::Grey,
                                   [&greyCoverage](auto coverageAt) { greyCoverage = coverageAt(0); });
            // The last RGB pixel is 99, 99, 99, the same grey as the one-pixel grey row, so both
            // paths must give the same coverage in this plane.
            EXPECT_EQ(greyCoverage, coverage[4]);
            for (int x = 0; x < kPixels; ++x) {
                // Scales coverage to levels 0 to 255; adding half the divisor rounds to nearest
                // instead of down, and full coverage lands on 255, the top of 256 levels.
                levels[plane][static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>((coverage[static_cast<std::size_t>(x)] * 255 + kFullCoverage / 2) / kFullCoverage);
            }
            planeRows.push_back(levels[plane].data());
        }
        InkRenderer renderer(separator.roles(), std::vector<int>(planes, 256));
        std::vector<std::uint8_t> back(rgb.size());
        renderer.RenderRow(planeRows.data(), kPixels, back.data());
        for (std::size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(back[i], rgb[i], 1) << "byte " << i;
    }
}

// Levels count level / (levels - 1) of a plane's strength; past the top
// they count as full; several channels absorb together.
TEST(InkRendering, LevelsInkTheirShareOfThePlane) {
    const std::vector<InkRole> roles = InkRolesOf(Letters("CKk"));  // C alone; K darker than k
    InkRenderer renderer(roles, {3, 2, 5});
    struct Case {
        std::uint8_t c, k, lightK;
        std::uint8_t rgb[3];
    };
    // With 3, 2 and 5 levels, the top levels are 2, 1 and 4. Absorption adds up rather than
    // multiplies: in the last case cyan at 1/2 and light black at 1/2 leave red 255 * (1 - 1/2 -
    // 1/2) = 0, where multiplying would leave about 64; green and blue lose only the black half
    // and round to 128.
    const Case cases[] = {
        {0, 0, 0, {255, 255, 255}},
        {2, 0, 0, {0, 255, 255}},
        {1, 0, 0, {128, 255, 255}},      // 127.5 rounds up
        {0, 0, 4, {128, 128, 128}},      // the light black at full is half black
        {0, 0, 2, {191, 191, 191}},      // 255 * (1 - 1/4) = 191.25
        {0, 1, 0, {0, 0, 0}},
        {9, 0, 0, {0, 255, 255}},        // past the top
        {1, 0, 4, {0, 128, 128}},
    };
    for (const Case& test : cases) {
        const std::uint8_t* rows[3] = {&test.c, &test.k, &test.lightK};
        std::uint8_t rgb[3] = {};
        renderer.RenderRow(rows, 1, rgb);
        EXPECT_EQ(rgb[0], test.rgb[0]) << int{test.c} << " " << int{test.k} << " " << int{test.lightK};
        EXPECT_EQ(rgb[1], test.rgb[1]);
        EXPECT_EQ(rgb[2], test.rgb[2]);
    }
}

}  // namespace
}  // namespace inkband::host::testing
