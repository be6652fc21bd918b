// The raster page check both raster front ends use: which headers it takes,
// what it refuses and how it says so, as a table of lying and honest headers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "inkband/page_limits.h"
#include "inkband/raster_page_check.h"
#include "layout/paper_table.h"

namespace inkband::host::testing {
namespace {

// The spaces handed to each check in these tests, in the order the refusal for colour space 1000
// is expected to name them.
constexpr RasterSpace kSpaces[] = {kRasterSRgb, kRasterSGray, kRasterK};

// 8-bit sRGB, 100 x 40 at 300 dpi.
RasterHeader Honest() {
    // colorOrder is not set, so it stays at RasterHeader's own default; the pages expected to pass
    // need that to be 0, chunky pixels.
    RasterHeader h;
    h.width = 100;
    h.height = 40;
    h.xDpi = h.yDpi = 300;
    h.bitsPerColor = 8;
    h.bitsPerPixel = 24;
    // 100 pixels of 24 bits take 300 bytes with no padding, and the check wants exactly that: 299
    // and 304 are both refused below. A case that changes the width or the colour space has to
    // change this too, or it is refused for its line length.
    h.bytesPerLine = 300;
    h.colorSpace = kRasterSRgb.value;
    return h;
}

// The paper table's largest paper (the printer app's largest custom size) is
// the one the modes allow: as wide as every preset prints at 600 dpi. The
// raster pages both front ends take are bounded by the same.
TEST(RasterPageCheck, BoundsAreThePaperTablesLargestPaper) {
    const PaperMillimetres paper = LargestPaper();
    EXPECT_EQ(paper.width * kMicrometresPerMillimetre, kLargestPaper.width);
    EXPECT_EQ(paper.length * kMicrometresPerMillimetre, kLargestPaper.height);
    EXPECT_EQ(PrinterRasterBounds().maxWidthMm, paper.width);
    EXPECT_EQ(PrinterRasterBounds().maxLengthMm, paper.length);
}

TEST(RasterPageCheck, TakesPagesThePrinterOffers) {
    const PaperMillimetres paper = LargestPaper();
    // Each change edits an honest header and has to leave its fields agreeing with one another.
    // The two length cases sit just inside the limit: 56692 rows at 1200 dpi are 1199.98 mm, and
    // 3415 rows at 72 dpi are 1204.7 mm.
    const struct {
        const char* name;
        std::function<void(RasterHeader&)> change;
        RasterPixels pixels;
        int channels;
    } cases[] = {
        {"sRGB", [](RasterHeader&) {}, RasterPixels::Rgb, 3},
        {"sGray", [](RasterHeader& h) { h.colorSpace = 18, h.bitsPerPixel = 8, h.bytesPerLine = 100; },
         RasterPixels::Grey, 1},
        {"black", [](RasterHeader& h) { h.colorSpace = 3, h.bitsPerPixel = 8, h.bytesPerLine = 100; },
         RasterPixels::Black, 1},
        {"72 and 1200 dpi", [](RasterHeader& h) { h.xDpi = 72, h.yDpi = 1200; }, RasterPixels::Rgb, 3},
        // The longest paper at 1200 dpi, and 5 mm more for the rounding of
        // coarse resolutions.
        {"1200 mm at 1200 dpi", [](RasterHeader& h) { h.yDpi = 1200, h.height = 56692; }, RasterPixels::Rgb, 3},
        {"1205 mm at 72 dpi", [](RasterHeader& h) { h.yDpi = 72, h.height = 3415; }, RasterPixels::Rgb, 3},
        {"the widest paper",
         [paper](RasterHeader& h) {
             h.width = static_cast<std::uint32_t>(paper.width * 600 / 25.4);
             h.xDpi = 600;
             h.bytesPerLine = h.width * 3;
         },
         RasterPixels::Rgb, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterHeader h = Honest();
        c.change(h);
        const RasterPageVerdict verdict = CheckRasterPage(h, 1, kSpaces);
        EXPECT_EQ(verdict.refusal, "");
        EXPECT_EQ(verdict.format.colour, c.pixels);
        EXPECT_EQ(ChannelsOf(verdict.format.colour), c.channels);
        EXPECT_EQ(verdict.format.width, static_cast<int>(h.width));
        EXPECT_EQ(verdict.format.height, static_cast<int>(h.height));
        EXPECT_EQ(verdict.format.xDpi, static_cast<int>(h.xDpi));
        EXPECT_EQ(verdict.format.yDpi, static_cast<int>(h.yDpi));
    }
}

TEST(RasterPageCheck, RefusesLyingHeadersNamingThePageAndTheField) {
    // Where a header breaks several rules, the expected text fixes which one is named: at 1 x 1
    // dpi 100 pixels are also 2540 mm wide, so the resolution has to be judged before the size.
    // The 1-bit and 16-bit headers keep their line lengths consistent (100 bits round up to 13
    // bytes, 100 x 6 = 600), which leaves the depth alone at fault. 14300 rows are 1210.7 mm, just
    // past the 1205 mm taken above.
    const struct {
        std::function<void(RasterHeader&)> change;
        const char* refusal;
    } cases[] = {
        {[](RasterHeader& h) { h.height = 2147483647; },
         "page 2 declares 2147483647 rows at 300 dpi: 182 km long; the longest paper is 1200 mm"},
        {[](RasterHeader& h) { h.height = 14300; }, "page 2 declares 14300 rows at 300 dpi: 1.2 m long"},
        {[](RasterHeader& h) { h.width = 4200, h.bytesPerLine = 12600; },
         "page 2 declares 4200 pixels a row at 300 dpi: 356 mm wide; the widest paper is"},
        {[](RasterHeader& h) { h.xDpi = h.yDpi = 1; }, "page 2 is at 1 x 1 dpi; the printer takes 72 to 1200 dpi"},
        {[](RasterHeader& h) { h.yDpi = 71; }, "page 2 is at 300 x 71 dpi"},
        {[](RasterHeader& h) { h.xDpi = 2400; }, "page 2 is at 2400 x 300 dpi"},
        {[](RasterHeader& h) { h.yDpi = 0; }, "page 2 is at 300 x 0 dpi"},
        {[](RasterHeader& h) { h.height = 0; }, "page 2 has no pixels (100 x 0)"},
        {[](RasterHeader& h) { h.colorSpace = 1000; },
         "page 2 is in colour space 1000; the printer takes sRGB (19), sGray (18) or K (3)"},
        {[](RasterHeader& h) { h.colorSpace = 0xffffffff; }, "page 2 is in colour space 4294967295"},
        {[](RasterHeader& h) { h.colorSpace = 6; }, "page 2 is in colour space 6"},
        {[](RasterHeader& h) { h.colorSpace = 18, h.bitsPerColor = 1, h.bitsPerPixel = 1, h.bytesPerLine = 13; },
         "page 2 has 1 bits a colour; the printer takes 8"},
        {[](RasterHeader& h) { h.bitsPerColor = 16, h.bitsPerPixel = 48, h.bytesPerLine = 600; },
         "page 2 has 16 bits a colour"},
        {[](RasterHeader& h) { h.colorOrder = 1; }, "page 2 has colour order 1; the printer takes chunky pixels (0)"},
        {[](RasterHeader& h) { h.colorOrder = 77; }, "page 2 has colour order 77"},
        {[](RasterHeader& h) { h.bytesPerLine = 299; },
         "page 2 declares 24 bits a pixel and 299 bytes a line; 100 pixels of sRGB take 24 and 300"},
        {[](RasterHeader& h) { h.bytesPerLine = 304; }, "and 304 bytes a line"},
        {[](RasterHeader& h) { h.bitsPerPixel = 8; }, "page 2 declares 8 bits a pixel and 300 bytes a line"},
        {[](RasterHeader& h) { h.colorSpace = 18; }, "100 pixels of sGray take 8 and 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        RasterHeader h = Honest();
        c.change(h);
        // Page 2 is passed here, where the table of taken pages passes 1, so a message with a
        // fixed page number would fail.
        const std::string refusal = CheckRasterPage(h, 2, kSpaces).refusal;
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
}

// A header struct of libcups' shape whose enumeration fields hold numbers
// outside their enumerations, as a lying raster's do: read as integers, never
// loaded as the enumerations (UndefinedBehaviorSanitizer checks the loads).
enum Space { kSpaceW, kSpaceRgb };
enum Order { kOrderChunked };
// RasterHeaderOf reads this struct by its field names, so they have to keep these spellings. The
// defaults describe an honest page, 10 pixels x 3 bytes = 30 bytes a line, which leaves the two
// enumeration fields as the only lies.
struct CupsShapedHeader {
    unsigned cupsWidth = 10, cupsHeight = 10, HWResolution[2] = {300, 300};
    unsigned cupsBitsPerColor = 8, cupsBitsPerPixel = 24, cupsBytesPerLine = 30;
    Space cupsColorSpace = kSpaceRgb;
    Order cupsColorOrder = kOrderChunked;
};

TEST(RasterPageCheck, ReadsEnumerationFieldsAsTheIntegersTheyHold) {
    CupsShapedHeader cups;
    // 4000000000 is above 2147483647, so a detour through a signed 32-bit integer would show up as
    // a negative number in the refusal.
    const std::uint32_t space = 4000000000u, order = 9;
    // Copying the bytes puts the number in place without a cast to Space, which is undefined for a
    // value outside the enumeration's range. The enumeration has to be as wide as the four bytes
    // copied.
    std::memcpy(&cups.cupsColorSpace, &space, sizeof space);
    std::memcpy(&cups.cupsColorOrder, &order, sizeof order);
    const RasterHeader numbers = RasterHeaderOf(cups);
    EXPECT_EQ(numbers.colorSpace, space);
    EXPECT_EQ(numbers.colorOrder, order);
    EXPECT_EQ(numbers.bytesPerLine, 30u);
    // rfind with position 0 matches only at the start, so this is a prefix test. Colour order 9 is
    // wrong as well, so the colour space has to be judged first.
    EXPECT_EQ(CheckRasterPage(numbers, 1, kSpaces).refusal.rfind("page 1 is in colour space 4000000000", 0), 0u);
}

}  // namespace
}  // namespace inkband::host::testing
