/*
 * Checks where PlaceContent puts content on two sample pages that share paper and margins but
 * differ in vertical resolution. One table covers the fittings, turned and upright, comparing
 * rectangles exactly and recomputing the scales from them; smaller tests cover uneven printer
 * pixels, refused input and the names of the fittings.
 */
#include <gtest/gtest.h>

#include <limits>

#include "layout/layout_error.h"
#include "layout/placement.h"

namespace inkband::host::testing {
namespace {

// 10 x 14 in paper with 1 in margins at 100 dpi, and at 100 x 50 dpi.
const PageGeometry kSquarePixels{{1000, 1400}, {100, 100, 800, 1200}, {100, 100}};
// A pixel here is twice as tall as it is wide, so 4:3 content filling the 8 in width is 6 in high,
// which is 800 x 300 pixels.
const PageGeometry kTallPixels{{1000, 700}, {100, 50, 800, 600}, {100, 50}};

PlacementOptions Options(Fitting fitting, bool autoRotate = true, std::optional<double> contentDpi = {}) {
    PlacementOptions options;
    options.fitting = fitting;
    options.autoRotate = autoRotate;
    options.contentDpi = contentDpi;
    return options;
}

TEST(PlaceContent, RectanglesForEveryFittingAndOrientation) {
    struct Case {
        const char* what;
        // A reference, which is fine because the pages are constants that outlive the table.
        const PageGeometry& page;
        Content content;
        PlacementOptions options;
        int rotation;
        PixelRect destination;
        PixelRect source;
    };
    // Fitted upright into 800 x 1200 it grows min(800/400, 1200/300) = 2 times to 800 x 600, and
    // half of the 600 rows left over puts it at y = 100 + 300. Turned, its 300 rows span the width
    // at 2.67 times; the 133 rows left over halve to 66, hence y = 166.
    const Content landscape{{400, 300}, {}};
    // At 4 x 3 in this fits the 8 x 12 in area as it is, so ShrinkToFit neither enlarges nor turns
    // it.
    const Content landscapeAt100{{400, 300}, ContentResolution{100, 100}};
    // At 16 x 10 in this is too large either way. Turned it shrinks by min(800/1000, 1200/1600) =
    // 0.75 to 750 x 1200, upright by 0.5 to 800 x 500, so turning wins when it is allowed.
    const Content poster{{1600, 1000}, ContentResolution{100, 100}};
    // Fill takes the larger ratio: upright max(2, 4) = 4, so 800 / 4 = 200 columns show and the
    // crop starts at (400 - 200) / 2 = 100. Actual size at 25 dpi is also 4 times; upright shows
    // 200 x 300 source pixels and turned 300 x 200, a tie, and a tie does not turn.
    const Case cases[] = {
        {"fit upright", kSquarePixels, landscape, Options(Fitting::Fit, false), 0, {100, 400, 800, 600}, {0, 0, 400, 300}},
        // Turned, 2.67 times instead of 2: 400 rows become 1066.67.
        {"fit turned", kSquarePixels, landscape, Options(Fitting::Fit), 90, {100, 166, 800, 1067}, {0, 0, 400, 300}},
        {"fit square stays upright", kSquarePixels, {{500, 500}, {}}, Options(Fitting::Fit), 0, {100, 300, 800, 800},
         {0, 0, 500, 500}},
        {"fit, tall printer pixels", kTallPixels, landscape, Options(Fitting::Fit, false), 0, {100, 200, 800, 300},
         {0, 0, 400, 300}},
        {"fill upright crops the sides", kSquarePixels, landscape, Options(Fitting::Fill, false), 0,
         {100, 100, 800, 1200}, {100, 0, 200, 300}},
        // Turned, 3 times: 267 of the 300 rows show instead of 200 of the 400 columns.
        {"fill turned", kSquarePixels, landscape, Options(Fitting::Fill), 90, {100, 100, 800, 1200},
         {0, 16, 400, 267}},
        {"actual size at 50 dpi", kSquarePixels, landscape, Options(Fitting::ActualSize, true, 50.0), 0,
         {100, 400, 800, 600}, {0, 0, 400, 300}},
        // As much shows either way, so it stays upright.
        {"actual size at 25 dpi crops", kSquarePixels, landscape, Options(Fitting::ActualSize, true, 25.0), 0,
         {100, 100, 800, 1200}, {100, 0, 200, 300}},
        {"actual size, no resolution: pixel for pixel", kSquarePixels, landscape, Options(Fitting::ActualSize), 0,
         {300, 550, 400, 300}, {0, 0, 400, 300}},
        {"actual size, the content's own non-square resolution", kSquarePixels,
         {{400, 300}, ContentResolution{200, 100}}, Options(Fitting::ActualSize), 0, {400, 550, 200, 300},
         {0, 0, 400, 300}},
        {"the given resolution overrides the content's", kSquarePixels, {{400, 300}, ContentResolution{200, 100}},
         Options(Fitting::ActualSize, true, 50.0), 0, {100, 400, 800, 600}, {0, 0, 400, 300}},
        {"document page smaller than the area: own size", kSquarePixels, landscapeAt100,
         Options(Fitting::ShrinkToFit), 0, {300, 550, 400, 300}, {0, 0, 400, 300}},
        {"document page larger: shrunk, turned", kSquarePixels, poster, Options(Fitting::ShrinkToFit), 90,
         {125, 100, 750, 1200}, {0, 0, 1600, 1000}},
        {"document page larger: shrunk upright", kSquarePixels, poster, Options(Fitting::ShrinkToFit, false), 0,
         {100, 450, 800, 500}, {0, 0, 1600, 1000}},
    };
    for (const Case& test : cases) {
        const Placement placement = PlaceContent(test.page, test.content, test.options);
        EXPECT_EQ(placement.rotation, test.rotation) << test.what;
        EXPECT_EQ(placement.destination, test.destination) << test.what;
        EXPECT_EQ(placement.source, test.source) << test.what;
        EXPECT_EQ(placement.page, test.page.page) << test.what;
        EXPECT_EQ(placement.content, test.content.size) << test.what;
        // On a turned page x runs along the source's rows, so the width is divided by the source
        // height. Scales follow the rounded rectangle: "fit turned" gives 800/300 = 2.6667 across
        // but 1067/400 = 2.6675 down.
        const bool turned = placement.rotation == 90;
        const int sourceAcross = turned ? placement.source.height : placement.source.width;
        const int sourceDown = turned ? placement.source.width : placement.source.height;
        EXPECT_DOUBLE_EQ(placement.scaleX, static_cast<double>(placement.destination.width) / sourceAcross) << test.what;
        EXPECT_DOUBLE_EQ(placement.scaleY, static_cast<double>(placement.destination.height) / sourceDown) << test.what;
    }
}

TEST(PlaceContent, ScalesFollowEachAxisResolution) {
    // The destination is 800 x 300 for 400 x 300 content, so the scales differ although the
    // printed shape is kept.
    const Placement placement = PlaceContent(kTallPixels, {{400, 300}, {}}, Options(Fitting::Fit, false));
    EXPECT_DOUBLE_EQ(placement.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(placement.scaleY, 1.0);
}

TEST(PlaceContent, RefusesEmptyContentAndNonsenseResolutions) {
    EXPECT_THROW(PlaceContent(kSquarePixels, {{0, 10}, {}}, {}), LayoutError);
    // One bad axis is enough for a refusal, and the default Fit checks the resolution too.
    EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, ContentResolution{0, 72}}, {}), LayoutError);
    EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, {}}, Options(Fitting::ActualSize, true, -72.0)), LayoutError);
    // NaN compares false with everything, so a test written as dpi <= 0 would let it through; this
    // case guards against that.
    EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, {}},
                              Options(Fitting::Fit, true, std::numeric_limits<double>::quiet_NaN())),
                 LayoutError);
}

TEST(ParseFitting, NamesInAnyCase) {
    EXPECT_EQ(ParseFitting("fit"), Fitting::Fit);
    EXPECT_EQ(ParseFitting("FILL"), Fitting::Fill);
    EXPECT_EQ(ParseFitting("actual-size"), Fitting::ActualSize);
    EXPECT_EQ(ParseFitting("Shrink-To-Fit"), Fitting::ShrinkToFit);
    // An unknown name throws and does not fall back to the default fitting.
    EXPECT_THROW(ParseFitting("stretch"), LayoutError);
}

}  // namespace
}  // namespace inkband::host::testing
