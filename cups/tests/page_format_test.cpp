// Which raster pages the filter prints, and at what size: 8-bit chunky RGB
// and grey only; any resolution resampled to 300 or 600 dpi both ways.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "filter/input_error.h"
#include "filter/job_resolution.h"
#include "filter/page_format.h"

namespace inkband::cupsfilter {
namespace {

// A page that passes every check as it stands when the channels suit the colour space: 100 x 40
// pixels at 600 dpi, with rows exactly as long as their pixels. A test then alters the one field
// it is about.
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

TEST(PageFormat, TakesEightBitChunkyRgbAndGrey) {
    const struct {
        cups_cspace_t space;
        int channels;
    } cases[] = {{CUPS_CSPACE_SRGB, 3}, {CUPS_CSPACE_RGB, 3}, {CUPS_CSPACE_SW, 1}, {CUPS_CSPACE_W, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        cups_page_header2_t h = Page(c.space, static_cast<unsigned>(c.channels));
        // With 4 bytes added an RGB line is 304 bytes long for 300 bytes of pixels. The format
        // must keep the 304, because that is the length RasterRows asks for in one read.
        h.cupsBytesPerLine += 4;  // a padded line is read whole, its pixels used
        const PageFormat format = CheckPageFormat(h, 1);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.width, 100);
        EXPECT_EQ(format.height, 40);
        EXPECT_EQ(format.bytesPerLine, static_cast<std::size_t>(100 * c.channels + 4));
    }
}

// Each case spoils one field of a good sRGB page, so the check on that field is the one that
// answers. The limits are probed closely where it matters: 299 bytes a line is one short of the
// 300 that 100 RGB pixels need, and 50000 rows at 600 dpi come to about 2.12 m. With 32 bits per
// pixel the line length still fits, so the depth alone causes the refusal.
TEST(PageFormat, RefusesWhatItCannotPrintNamingThePageAndTheField) {
    const struct {
        std::function<void(cups_page_header2_t&)> change;
        const char* message;
    } cases[] = {
        {[](auto& h) { h.cupsColorSpace = CUPS_CSPACE_CMYK; },
         "page 3: colour space 6 is not printed; the filter takes sRGB (19), RGB (1), sGray (18) or W (0)"},
        {[](auto& h) { h.cupsColorSpace = CUPS_CSPACE_K; }, "page 3: colour space 3 is not printed"},
        {[](auto& h) { h.cupsColorSpace = CUPS_CSPACE_RGBA; }, "page 3: colour space 2 is not printed"},
        {[](auto& h) { h.cupsBitsPerColor = 16; }, "page 3: 16 bits per colour; the filter takes 8"},
        {[](auto& h) { h.cupsBitsPerColor = 1; }, "page 3: 1 bits per colour; the filter takes 8"},
        {[](auto& h) { h.cupsColorOrder = CUPS_ORDER_BANDED; }, "page 3: colour order 1; the filter takes chunky"},
        {[](auto& h) { h.cupsHeight = 0; }, "page 3: the page has no pixels (100 x 0)"},
        {[](auto& h) { h.HWResolution[1] = 0; }, "page 3: the resolution 600 x 0 dpi is outside 1 to 10000 dpi"},
        {[](auto& h) { h.HWResolution[0] = 20000; }, "is outside 1 to 10000 dpi"},
        {[](auto& h) { h.cupsHeight = 50000; }, "page 3: 100 x 50000 pixels at 600 x 600 dpi is larger than the 2 m"},
        {[](auto& h) { h.cupsBytesPerLine = 299; }, "page 3: cupsBitsPerPixel 24 and cupsBytesPerLine 299 do not fit"},
        {[](auto& h) { h.cupsBitsPerPixel = 32; }, "page 3: cupsBitsPerPixel 32 and cupsBytesPerLine 300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Built afresh for each case, so one change does not carry over into the next.
        cups_page_header2_t h = Page(CUPS_CSPACE_SRGB, 3);
        c.change(h);
        try {
            // The page number 3 is passed in, not read from the header, and has to come back at
            // the start of the message.
            CheckPageFormat(h, 3);
            ADD_FAILURE() << "accepted";
        } catch (const InputError& error) {
            // A substring search, which lets a case leave out the end of a message, or the page
            // number as the 20000 dpi case does.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(JobResolution, PrintsAt300Or600AndScalesEveryOtherResolution) {
    const struct {
        int dpiX, dpiY, width, height;
        int resolution;
        host::PixelSize printed;
        bool resampled;
    } cases[] = {
        {300, 300, 100, 40, 300, {100, 40}, false},
        {600, 600, 100, 40, 600, {100, 40}, false},
        {600, 300, 100, 40, 600, {100, 80}, true},   // rows twice as tall
        {300, 600, 100, 40, 600, {200, 40}, true},
        {150, 150, 100, 40, 300, {200, 80}, true},
        {1200, 1200, 101, 40, 600, {51, 20}, true},  // 50.5 rounds up
        {360, 360, 100, 40, 600, {167, 67}, true},
        {72, 72, 1, 1, 300, {4, 4}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpiX) + " x " + std::to_string(c.dpiY) + " dpi");
        // Channels and bytesPerLine stay 0, as none of the three functions under test reads them.
        PageFormat format;
        format.width = c.width;
        format.height = c.height;
        format.dpiX = c.dpiX;
        format.dpiY = c.dpiY;
        const int resolution = JobResolution(format);
        EXPECT_EQ(resolution, c.resolution);
        EXPECT_EQ(PrintedSize(format, resolution), c.printed);
        // One axis off the job's resolution is enough to need resampling, as in the 600 x 300 and
        // 300 x 600 cases.
        EXPECT_EQ(NeedsResampling(format, resolution), c.resampled);
    }
}

}  // namespace
}  // namespace inkband::cupsfilter
