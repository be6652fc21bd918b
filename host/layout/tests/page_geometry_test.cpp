/*
 * Checks the conversion of paper sizes and margins from micrometres to printer pixels: rounding of
 * single lengths, then whole pages with their printable areas, then the inputs that must be
 * refused. The tests are tables of literal expected values.
 */
#include <gtest/gtest.h>

#include "layout/layout_error.h"
#include "layout/page_geometry.h"

namespace inkband::host::testing {
namespace {

// Pixels are length * dpi / 25400, so 127 at 100 dpi is exactly 0.5 and goes up to 1. The last
// case expects 787402 pixels, which puts length * dpi near 20 billion, beyond 32 bits.
TEST(LengthToPixels, RoundsToTheNearestPixelHalvesUp) {
    struct Case {
        Micrometres length;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {210000, 600, 4961},  // 4960.63
        {297000, 600, 7016},  // 7015.75
        {210000, 300, 2480},  // 2480.31
        {127, 100, 1},        // exactly half a pixel
        {126, 100, 0},
        {kMaxPaperSide, kMaxDpi, 787402},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LengthToPixels(test.length, test.dpi), test.pixels) << test.length << " at " << test.dpi;
    }
}

TEST(PageGeometry, PaperAndPrintableAreaInPrinterPixels) {
    struct Case {
        PaperSize paper;
        Margins margins;  // top, right, bottom, left
        Resolution resolution;
        PixelSize page;
        PixelRect printable;
    };
    const PaperSize a4{210000, 297000};
    const PaperSize letter{215900, 279400};
    // Margins are rounded separately and taken from the rounded page: 118 on both sides of 4961
    // leaves 4725. The last case has four different margins, so a swapped pair would show: 300
    // right and 75 left leave 2550 - 375 = 2175 across, 150 at the bottom leaves 3150 down.
    const Case cases[] = {
        {a4, {}, {300, 300}, {2480, 3508}, {0, 0, 2480, 3508}},
        {a4, {}, {600, 600}, {4961, 7016}, {0, 0, 4961, 7016}},
        {letter, {}, {300, 300}, {2550, 3300}, {0, 0, 2550, 3300}},
        {letter, {}, {600, 600}, {5100, 6600}, {0, 0, 5100, 6600}},
        // 5 mm is 118.11 pixels at 600 dpi.
        {a4, {5000, 5000, 5000, 5000}, {600, 600}, {4961, 7016}, {118, 118, 4725, 6780}},
        // Each margin at its own axis' resolution.
        {letter, {6350, 12700, 6350, 12700}, {600, 300}, {5100, 3300}, {300, 75, 4500, 3150}},
        {letter, {0, 25400, 12700, 6350}, {300, 300}, {2550, 3300}, {75, 0, 2175, 3150}},
    };
    for (const Case& test : cases) {
        const PageGeometry geometry = ComputePageGeometry(test.paper, test.margins, test.resolution);
        EXPECT_EQ(geometry.page, test.page) << test.paper.width << " at " << test.resolution.x;
        EXPECT_EQ(geometry.printable, test.printable) << test.paper.width << " at " << test.resolution.x;
        EXPECT_EQ(geometry.resolution, test.resolution);
    }
}

TEST(PageGeometry, RefusesResolutionsOutOfRangeAndMarginsThatLeaveNothing) {
    struct Case {
        PaperSize paper;
        Margins margins;
        Resolution resolution;
    };
    const PaperSize photo{127000, 177800};
    // Two margins of 63500 use up the width of 127000 exactly, so zero left over is refused as
    // well as less than zero. In the last case something remains in micrometres but not in pixels:
    // at 100 dpi the width is 500 and each margin rounds to 250.
    const Case cases[] = {
        {photo, {}, {0, 600}},
        {photo, {}, {600, kMaxDpi + 1}},
        {photo, {0, 63500, 0, 63500}, {600, 600}},         // left and right cover the width
        {photo, {100000, 0, 100000, 0}, {600, 600}},       // top and bottom overlap
        {photo, {0, 1000000000, 0, 0}, {600, 600}},        // far beyond the paper
        {{1000, 1000}, {}, {1, 1}},                        // a whole page rounds to no pixel
        {photo, {0, 63490, 0, 63490}, {100, 100}},         // 20 µm left: less than half a pixel
    };
    for (const Case& test : cases) {
        EXPECT_THROW(ComputePageGeometry(test.paper, test.margins, test.resolution), LayoutError)
            << test.margins.left << " at " << test.resolution.x;
    }
}

}  // namespace
}  // namespace inkband::host::testing
