#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/ink_model.h"

namespace inkband::host::testing {
namespace {

std::vector<std::uint8_t> Letters(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

TEST(InkRoles, RankPlanesDarkestFirstWithinTheirChannel) {
    const std::vector<InkRole> roles = InkRolesOf(Letters("cmYkHh"));
    EXPECT_EQ(roles[0].channel, InkChannel::Cyan);
    EXPECT_EQ(roles[0].tiers, 1);
    EXPECT_EQ(roles[3].channel, InkChannel::Black);
    EXPECT_EQ(roles[3].tier, 2);  // k darkest of k, H, h
    EXPECT_EQ(roles[4].tier, 1);
    EXPECT_EQ(roles[5].tier, 0);
    const std::vector<InkRole> twoBlacks = InkRolesOf(Letters("CMYKk"));
    EXPECT_EQ(twoBlacks[3].tier, 1);
    EXPECT_EQ(twoBlacks[4].tier, 0);
}

// The tiers of a channel always add up to its amount, and at full amount only
// the darkest plane prints.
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
                if (amount == 1.0) {
                    EXPECT_EQ(coverage, tier == tiers - 1 ? 1.0 : 0.0);
                }
                sum += coverage * role.Strength();
            }
            EXPECT_NEAR(sum, amount, 1e-9) << tiers << " tiers at " << amount;
        }
    }
}

TEST(Separation, MovesGreyToBlackOnlyWhenTheLayoutHasBlack) {
    const ChannelAmounts withBlack = SeparatePixel(64, 128, 255, true);
    EXPECT_DOUBLE_EQ(withBlack.black, 0.0);
    const ChannelAmounts grey = SeparatePixel(51, 51, 51, true);
    EXPECT_NEAR(grey.black, 0.8, 1e-9);
    EXPECT_NEAR(grey.cyan + grey.magenta + grey.yellow, 0.0, 1e-9);
    const ChannelAmounts noBlack = SeparatePixel(51, 51, 51, false);
    EXPECT_NEAR(noBlack.cyan, 0.8, 1e-9);
    EXPECT_EQ(noBlack.black, 0.0);
}

TEST(Separation, RenderingTheCoverageGivesTheColourBack) {
    for (const char* letters : {"CMYK", "CMYkH", "CMYKk", "CMY"}) {
        const Separator separator(Letters(letters));
        const std::uint8_t pixel[3] = {200, 90, 30};
        std::vector<std::vector<float>> coverage;
        separator.SeparateRow(pixel, 1, coverage);
        std::vector<double> planes;
        for (const auto& plane : coverage) planes.push_back(plane[0]);
        std::uint8_t rgb[3];
        RenderInk(separator.roles(), planes.data(), rgb);
        EXPECT_NEAR(rgb[0], 200, 1) << letters;
        EXPECT_NEAR(rgb[1], 90, 1) << letters;
        EXPECT_NEAR(rgb[2], 30, 1) << letters;
    }
}

}  // namespace
}  // namespace inkband::host::testing
