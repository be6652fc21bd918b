/*
 * Checks PlaceContent against rectangles worked out by hand, and ParseFitting against its accepted
 * names. Small round page geometries keep most cases easy to follow, and an A4 page at 600 dpi
 * covers the forced rotations. Each table case goes through one shared loop that compares the
 * rotation and both rectangles, with a label to tell which case failed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "layout/layout_error.h"
#include "layout/margins.h"
#include "layout/paper_size.h"
#include "layout/placement.h"

namespace inkband::host::testing {
namespace {

// 10 x 14 in paper with 1 in margins at 100 dpi, and at 100 x 50 dpi.
const PageGeometry kSquarePixels{{1000, 1400}, {100, 100, 800, 1200}, {100, 100}};
// The same inches in half as many rows, so a pixel is twice as tall as it is wide and square
// content needs half as many rows as columns.
const PageGeometry kTallPixels{{1000, 700}, {100, 50, 800, 600}, {100, 50}};
// The printable area is the whole page, which changes its proportions from 2:3 to 5:7 and with
// them the crop for Fill.
const PageGeometry kBorderless{{1000, 1400}, {0, 0, 1000, 1400}, {100, 100}};

// Leaves `rotation` unset, so cases built with this alone test the automatic choice. An empty
// contentDpi falls back to the content's own resolution.
PlacementOptions Options(Fitting fitting, bool autoRotate = true, std::optional<double> contentDpi = {}) {
    PlacementOptions options;
    options.fitting = fitting;
    options.autoRotate = autoRotate;
    options.contentDpi = contentDpi;
    return options;
}

// Covers the choice between upright and turned together with rounding and centring. In "fit
// turned" the height 1066.67 becomes 1067, the leftover 133 is halved down to 66, and the
// destination starts at 100 + 66 = 166.
TEST(PlaceContent, RectanglesForEveryFittingAndOrientation) {
    struct Case {
        const char* what;
        const PageGeometry& page;
        Content content;
        PlacementOptions options;
        int rotation;
        PixelRect destination;
        PixelRect source;
    };
    // No resolution, so its pixels count as square at the printer's 100 dpi across. Fitted upright
    // it doubles to 800 x 600 and sits at y 100 + (1200 - 600) / 2 = 400.
    const Content landscape{{400, 300}, {}};
    const Content landscapeAt100{{400, 300}, ContentResolution{100, 100}};
    // Its own size is 1600 x 1000 page pixels, too large for the 800 x 1200 area either way.
    // Turned it shrinks to 0.75, giving 750 x 1200; upright only to 0.5, giving 800 x 500.
    const Content poster{{1600, 1000}, ContentResolution{100, 100}};
    // For "fill turned" the scale is the larger of 1200 / 400 = 3 and 800 / 300 = 2.67. At 3, the
    // 800 pixels across show 266.67 source rows, rounded to 267, and the 33 left over put the crop
    // at row 16.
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
        // Without margins the printable area is the paper: filling covers it all.
        {"fill on borderless paper, turned", kBorderless, landscape, Options(Fitting::Fill), 90, {0, 0, 1000, 1400},
         {0, 7, 400, 286}},
        // 2000 x 1500 page pixels: centred on the area, cropped centred both ways.
        {"actual size at 20 dpi crops both ways", kSquarePixels, landscape, Options(Fitting::ActualSize, true, 20.0),
         0, {100, 100, 800, 1200}, {120, 30, 160, 240}},
    };
    for (const Case& test : cases) {
        const Placement placement = PlaceContent(test.page, test.content, test.options);
        EXPECT_EQ(placement.rotation, test.rotation) << test.what;
        EXPECT_EQ(placement.destination, test.destination) << test.what;
        EXPECT_EQ(placement.source, test.source) << test.what;
        EXPECT_EQ(placement.page, test.page.page) << test.what;
        EXPECT_EQ(placement.content, test.content.size) << test.what;
        const bool turned = placement.rotation == 90 || placement.rotation == 270;
        // Turned a quarter, the page's width lies along the source's height, so the extents swap
        // before the scales are compared.
        const int sourceAcross = turned ? placement.source.height : placement.source.width;
        const int sourceDown = turned ? placement.source.width : placement.source.height;
        // The scales come from the rounded rectangles: "fit turned" expects 800 / 300 = 2.6667
        // across but 1067 / 400 = 2.6675 down.
        EXPECT_DOUBLE_EQ(placement.scaleX, static_cast<double>(placement.destination.width) / sourceAcross) << test.what;
        EXPECT_DOUBLE_EQ(placement.scaleY, static_cast<double>(placement.destination.height) / sourceDown) << test.what;
    }
}

TEST(PlaceContent, ForcedTurnsOnA4At600Dpi) {
    const PageGeometry a4 = ComputePageGeometry(ParsePaperSize("a4"), ParseMargins("5mm"), {600, 600});
    // An ASSERT, because each rectangle below is computed from this area. It matches paper of 4961
    // x 7016 pixels less 118, which is 5 mm at 600 dpi, on each side.
    ASSERT_EQ(a4.printable, (PixelRect{118, 118, 4725, 6780}));
    // A4 scanned at 300 dpi, either way up, one content pixel to a printer
    // pixel at its own size. Fitted, the 4725 page pixels across take the
    // side along them: 3508 x 4725 / 2480 = 6683.6 down, or 2480 x 4725 /
    // 3508 = 3340.4. Filling, 6780 / 2480 (or 6780 / 3508) page pixels per
    // content pixel leave 1728 of 3508 columns (or 2445 of 2480 rows) across.
    const Content portrait{{2480, 3508}, {}};
    const Content landscape{{3508, 2480}, {}};
    struct Case {
        const Content& content;
        Fitting fitting;
        int rotation;
        PixelRect destination;
        PixelRect source;
    };
    // Centring gives the offsets: (6780 - 6684) / 2 + 118 = 166 and (6780 - 3340) / 2 + 118 = 1838
    // for Fit, (3508 - 1728) / 2 = 890 and 35 / 2 rounded down to 17 for Fill. The rows for 180
    // and 270 repeat those for 0 and 90, as source rectangles are in unturned pixels.
    const Case cases[] = {
        {portrait, Fitting::Fit, 0, {118, 166, 4725, 6684}, {0, 0, 2480, 3508}},
        {portrait, Fitting::Fit, 90, {118, 1838, 4725, 3340}, {0, 0, 2480, 3508}},
        {portrait, Fitting::Fit, 180, {118, 166, 4725, 6684}, {0, 0, 2480, 3508}},
        {portrait, Fitting::Fit, 270, {118, 1838, 4725, 3340}, {0, 0, 2480, 3508}},
        {landscape, Fitting::Fill, 0, {118, 118, 4725, 6780}, {890, 0, 1728, 2480}},
        {landscape, Fitting::Fill, 90, {118, 118, 4725, 6780}, {0, 17, 3508, 2445}},
        {landscape, Fitting::Fill, 180, {118, 118, 4725, 6780}, {890, 0, 1728, 2480}},
        {landscape, Fitting::Fill, 270, {118, 118, 4725, 6780}, {0, 17, 3508, 2445}},
    };
    for (const Case& test : cases) {
        // Automatic turning is off, so a turn in the result can come only from the forced
        // rotation.
        PlacementOptions options = Options(test.fitting, false);
        options.rotation = test.rotation;
        const Placement placement = PlaceContent(a4, test.content, options);
        const char* const what = test.content.size.width < test.content.size.height ? "portrait" : "landscape";
        EXPECT_EQ(placement.rotation, test.rotation) << what << " " << test.rotation;
        EXPECT_EQ(placement.destination, test.destination) << what << " " << test.rotation;
        EXPECT_EQ(placement.source, test.source) << what << " " << test.rotation;
    }
}

TEST(PlaceContent, ScalesFollowEachAxisResolution) {
    // The 800 pixels across give a scale of 2; at half the vertical resolution the same size takes
    // 300 rows for 300 source rows.
    const Placement placement = PlaceContent(kTallPixels, {{400, 300}, {}}, Options(Fitting::Fit, false));
    EXPECT_DOUBLE_EQ(placement.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(placement.scaleY, 1.0);
}

TEST(PlaceContent, RefusesEmptyContentAndNonsenseResolutions) {
    EXPECT_THROW(PlaceContent(kSquarePixels, {{0, 10}, {}}, {}), LayoutError);
    // One bad axis is enough to refuse, even under the default Fit, and the other axis is valid
    // here to show it.
    EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, ContentResolution{0, 72}}, {}), LayoutError);
    EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, {}}, Options(Fitting::ActualSize, true, -72.0)), LayoutError);
    // NaN compares false with everything, so a check written only as "<= 0" would let it through.
    EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, {}},
                              Options(Fitting::Fit, true, std::numeric_limits<double>::quiet_NaN())),
                 LayoutError);
    // -90 and 360 would be the same turns as 270 and 0, yet they are refused rather than
    // normalised; 45 is no quarter turn at all.
    for (const int rotation : {-90, 45, 360}) {
        PlacementOptions options;
        options.rotation = rotation;
        EXPECT_THROW(PlaceContent(kSquarePixels, {{10, 10}, {}}, options), LayoutError) << rotation;
    }
}

// The mixed cases show that letter case is ignored, while the hyphens are part of the names; an
// unknown word throws instead of falling back to Fit.
TEST(ParseFitting, NamesInAnyCase) {
    EXPECT_EQ(ParseFitting("fit"), Fitting::Fit);
    EXPECT_EQ(ParseFitting("FILL"), Fitting::Fill);
    EXPECT_EQ(ParseFitting("actual-size"), Fitting::ActualSize);
    EXPECT_EQ(ParseFitting("Shrink-To-Fit"), Fitting::ShrinkToFit);
    EXPECT_THROW(ParseFitting("stretch"), LayoutError);
}

}  // namespace
}  // namespace inkband::host::testing
