// Which raster pages the filter prints, and at what size: 8-bit chunky RGB
// and grey only, on the printer's paper; any resolution from 72 to 1200 dpi
// resampled to 300 or 600 dpi both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "filter/input_error.h"
#include "filter/page_format.h"

namespace inkband::cupsfilter {
namespace {

// A header that CheckPageFormat accepts: 100 x 40 pixels at 600 dpi, every other field zero. Bits
// a pixel and bytes a line both follow from the channels, so they agree with each other: three
// channels make 24 bits and 300 bytes, one makes 8 and 100.
cups_page_header2_t Page(cups_cspace_t space, unsigned channels) {
    cups_page_header2_t h{};
    h.cupsColorSpace = space;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsBitsPerColor = 8;
    h.cupsBitsPerPixel = 8 * channels;
    h.cupsWidth = 100;
    h.cupsHeight = 40;
    h.cupsBytesPerLine = 100 * channels;
    h.HWResolution[0] = h.HWResolution[1] = 600;
    return h;
}

// Each colour space taken is paired with the channels it must come out with, so the line length
// expected is 300 bytes for the RGB spaces and 100 for the grey ones.
TEST(PageFormat, TakesEightBitChunkyRgbAndGrey) {
    const struct {
        cups_cspace_t space;
        int channels;
    } cases[] = {{CUPS_CSPACE_SRGB, 3}, {CUPS_CSPACE_RGB, 3}, {CUPS_CSPACE_SW, 1}, {CUPS_CSPACE_W, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        const cups_page_header2_t h = Page(c.space, static_cast<unsigned>(c.channels));
        const PageFormat format = CheckPageFormat(h, 1);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.width, 100);
        EXPECT_EQ(format.height, 40);
        EXPECT_EQ(format.bytesPerLine, static_cast<std::size_t>(100 * c.channels));
    }
}

// Each case spoils a page that would otherwise pass, so the refusal can come only from what it
// changed. The lengths in the messages follow from rows / dpi * 25.4 mm: 50000 rows at 600 dpi are
// about 2117 mm, told as 2.1 m, and 2147483647 rows about 90.9 km, told as 91 km. Line lengths are
// tried on both sides of the 300 bytes that 100 pixels take.
TEST(PageFormat, RefusesWhatItCannotPrintNamingThePageAndTheField) {
    const struct {
        std::function<void(cups_page_header2_t&)> change;
        const char* message;
    } cases[] = {
        {[](auto& h) { h.cupsColorSpace = CUPS_CSPACE_CMYK; },
         "page 3 is in colour space 6; the printer takes sRGB (19), RGB (1), sGray (18) or W (0)"},
        {[](auto& h) { h.cupsColorSpace = CUPS_CSPACE_K; }, "page 3 is in colour space 3;"},
        {[](auto& h) { h.cupsColorSpace = CUPS_CSPACE_RGBA; }, "page 3 is in colour space 2;"},
        // Numbers outside the enumeration, as a lying raster holds them.
        {[](auto& h) { const unsigned space = 1000; std::memcpy(&h.cupsColorSpace, &space, sizeof space); },
         "page 3 is in colour space 1000;"},
        {[](auto& h) { const unsigned order = 99; std::memcpy(&h.cupsColorOrder, &order, sizeof order); },
         "page 3 has colour order 99"},
        {[](auto& h) { h.cupsBitsPerColor = 16; }, "page 3 has 16 bits a colour; the printer takes 8"},
        {[](auto& h) { h.cupsBitsPerColor = 1; }, "page 3 has 1 bits a colour; the printer takes 8"},
        {[](auto& h) { h.cupsColorOrder = CUPS_ORDER_BANDED; }, "page 3 has colour order 1; the printer takes chunky"},
        {[](auto& h) { h.cupsHeight = 0; }, "page 3 has no pixels (100 x 0)"},
        {[](auto& h) { h.HWResolution[1] = 0; }, "page 3 is at 600 x 0 dpi; the printer takes 72 to 1200 dpi"},
        {[](auto& h) { h.HWResolution[0] = 20000; }, "page 3 is at 20000 x 600 dpi"},
        {[](auto& h) { h.HWResolution[0] = h.HWResolution[1] = 1; }, "page 3 is at 1 x 1 dpi"},
        {[](auto& h) { h.cupsHeight = 50000; },
         "page 3 declares 50000 rows at 600 dpi: 2.1 m long; the longest paper is 1200 mm"},
        {[](auto& h) { h.cupsHeight = 2147483647; }, "page 3 declares 2147483647 rows at 600 dpi: 91 km long"},
        {[](auto& h) { h.cupsBytesPerLine = 299; },
         "page 3 declares 24 bits a pixel and 299 bytes a line; 100 pixels of sRGB take 24 and 300"},
        {[](auto& h) { h.cupsBytesPerLine = 304; }, "page 3 declares 24 bits a pixel and 304 bytes a line"},
        {[](auto& h) { h.cupsBitsPerPixel = 32; }, "page 3 declares 32 bits a pixel and 300 bytes a line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Built anew for each case, so that no change carries over into the next one.
        cups_page_header2_t h = Page(CUPS_CSPACE_SRGB, 3);
        c.change(h);
        try {
            // Page 3 rather than 1, so that the message has to carry the number passed in.
            CheckPageFormat(h, 3);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& error) {
            // The expected text need only occur somewhere in the message, which is why some cases
            // give just its beginning. An exception of another type is not caught here and fails
            // the test.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace inkband::cupsfilter
