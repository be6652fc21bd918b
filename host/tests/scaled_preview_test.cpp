// Previews shrunk by a whole factor: the factor that fits a longest side,
// and block means whose edge blocks are cut by the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inkband/preview.h"

namespace inkband::host {
namespace {

TEST(ScaledPreview, FactorBringsTheLongerSideWithinTheLimit) {
    struct Case {
        int width, height, longest, factor;
    };
    for (const Case& c : {Case{800, 600, 1000, 1}, Case{1000, 10, 1000, 1}, Case{1001, 10, 1000, 2},
                          Case{10, 7016, 1000, 8}, Case{4960, 7016, 1000, 8}, Case{0, 0, 1000, 1}}) {
        EXPECT_EQ(PreviewScaleFactor(c.width, c.height, c.longest), c.factor) << c.width << " x " << c.height;
    }
}

// A grey picture whose pixel (x, y) is 10 * y + x.
Preview Ramp(int width, int height, std::vector<int>& rendered) {
    Preview preview;
    preview.width = width;
    preview.height = height;
    preview.channels = 1;
    preview.renderRow = [width, &rendered](int y, std::uint8_t* row) {
        rendered.push_back(y);
        for (int x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>(10 * y + x);
    };
    return preview;
}

std::vector<std::uint8_t> Render(const Preview& preview) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(preview.width * preview.height * preview.channels));
    for (int y = 0; y < preview.height; ++y) {
        preview.renderRow(y, pixels.data() + static_cast<std::size_t>(y * preview.width * preview.channels));
    }
    return pixels;
}

TEST(ScaledPreview, BlockMeansRoundHalfUpAndEdgeBlocksAverageWhatTheyHold) {
    std::vector<int> rendered;
    const Preview full = Ramp(5, 3, rendered);
    const Preview scaled = ScaledPreview(full, 2);
    ASSERT_EQ(scaled.width, 3);
    ASSERT_EQ(scaled.height, 2);
    // Row 0 covers full rows 0-1: blocks {0,1,10,11} = 5.5 -> 6, {2,3,12,13} = 7.5 -> 8, {4,14} = 9.
    // Row 1 covers full row 2 only: {20,21} = 20.5 -> 21, {22,23} = 22.5 -> 23, {24} = 24.
    EXPECT_EQ(Render(scaled), (std::vector<std::uint8_t>{6, 8, 9, 21, 23, 24}));
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2}));  // each full row once, in order

    rendered.clear();
    EXPECT_EQ(Render(ScaledPreview(full, 1)), Render(full));
}

TEST(ScaledPreview, ChannelsAreAveragedApart) {
    Preview full;
    full.width = 2;
    full.height = 1;
    full.renderRow = [](int, std::uint8_t* row) {
        const std::uint8_t pixels[] = {255, 0, 100, 0, 255, 101};
        std::copy(pixels, pixels + 6, row);
    };
    EXPECT_EQ(Render(ScaledPreview(full, 2)), (std::vector<std::uint8_t>{128, 128, 101}));
}

}  // namespace
}  // namespace inkband::host
