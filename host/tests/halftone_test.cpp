/*
 * Checks the halftoner by statistics rather than by exact patterns: flat fields of known coverage
 * go through it, and the mean output level has to come back as that coverage. One fixture runs the
 * same checks for both dither kinds at several level counts. The parsing of the kinds' names is
 * tested apart from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "print/halftone.h"
#include "print/ink_model.h"

namespace inkband::host::testing {
namespace {

// `levels` counts level 0 too, so the top level is `levels` - 1.
struct HalftoneCase {
    DitherKind kind;
    int levels;
};

class Halftone : public ::testing::TestWithParam<HalftoneCase> {
protected:
    // Mean level of a flat field, as a fraction of the top level.
    double MeanOfFlatField(double coverage, std::vector<std::uint8_t>* all = nullptr) {
        constexpr int kSize = 64;
        PlaneHalftoner halftoner(GetParam().kind, GetParam().levels, kSize);
        // Coverage 0..1 is scaled to the halftoner's integer range and rounded to the nearest
        // step.
        const std::vector<std::uint16_t> row(kSize, static_cast<std::uint16_t>(std::lround(coverage * kFullCoverage)));
        std::vector<std::uint8_t> levels(kSize);
        long sum = 0;
        for (int y = 0; y < kSize; ++y) {
            // One halftoner takes the rows in order from 0, so error diffusion can carry its
            // remainder down the field.
            halftoner.HalftoneRow(y, row.data(), levels.data());
            sum = std::accumulate(levels.begin(), levels.end(), sum);
            if (all != nullptr) all->insert(all->end(), levels.begin(), levels.end());
        }
        // With 3 levels and every pixel at 2 the sum is 8192; divided by 4096 pixels and by 2 it
        // gives 1.0.
        return static_cast<double>(sum) / (kSize * kSize) / (GetParam().levels - 1);
    }
};

TEST_P(Halftone, PaperAndSolidStayExact) {
    std::vector<std::uint8_t> levels;
    // An exact comparison is right here: the mean is 0.0 only if not a single pixel was inked.
    EXPECT_EQ(MeanOfFlatField(0.0, &levels), 0.0);
    levels.clear();
    MeanOfFlatField(1.0, &levels);
    // Looks at each pixel, since a mean alone would not show which one fell short.
    for (const std::uint8_t level : levels) ASSERT_EQ(level, GetParam().levels - 1);
}

TEST_P(Halftone, FlatFieldAveragesToItsCoverage) {
    for (const double coverage : {0.1, 0.3, 0.5, 0.77}) {
        std::vector<std::uint8_t> levels;
        // The margin allows for error still undelivered at the field's edges and for the finite
        // steps of an ordered pattern.
        EXPECT_NEAR(MeanOfFlatField(coverage, &levels), coverage, 0.02) << coverage;
        for (const std::uint8_t level : levels) ASSERT_LT(level, GetParam().levels);
    }
}

// The level counts 3, 5 and 10 are there beside 2 and 16 because they are not powers of two.
INSTANTIATE_TEST_SUITE_P(KindsAndLevels, Halftone,
                         ::testing::Values(HalftoneCase{DitherKind::Diffusion, 2}, HalftoneCase{DitherKind::Diffusion, 3},
                                           HalftoneCase{DitherKind::Diffusion, 16}, HalftoneCase{DitherKind::Diffusion, 5},
                                           HalftoneCase{DitherKind::Ordered, 2}, HalftoneCase{DitherKind::Ordered, 3},
                                           HalftoneCase{DitherKind::Ordered, 10}, HalftoneCase{DitherKind::Ordered, 16}));

TEST(DitherNames, ParseTheTwoKinds) {
    // Starts as the other kind, so the first check proves that parsing writes the result.
    DitherKind kind = DitherKind::Ordered;
    EXPECT_TRUE(ParseDitherKind("diffusion", kind));
    EXPECT_EQ(kind, DitherKind::Diffusion);
    EXPECT_TRUE(ParseDitherKind("ordered", kind));
    EXPECT_EQ(kind, DitherKind::Ordered);
    EXPECT_FALSE(ParseDitherKind("random", kind));
}

}  // namespace
}  // namespace inkband::host::testing
