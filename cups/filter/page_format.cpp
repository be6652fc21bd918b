/*
 * Checks a raster page header field by field and copies it into the PageFormat that the rest of
 * the filter works from. The first check to fail throws, so the order of the checks decides which
 * field a message names. Later checks also lean on earlier ones: the paper size divides by a
 * resolution already known not to be zero, and the row size uses a channel count already known to
 * be 1 or 3.
 */
#include "filter/page_format.h"

#include <string>

#include "filter/input_error.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"

namespace inkband::cupsfilter {
namespace {

// Returns 0 for a colour space that is not printed, which CheckPageFormat turns into the refusal.
int ChannelsOf(cups_cspace_t space) {
    switch (space) {
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
        return 1;
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
        return 3;
    default:
        return 0;
    }
}

// The side's length on paper against the longest paper the layout takes.
bool WithinPaper(unsigned pixels, unsigned dpi) {
    // Worked in floating point so that part of an inch is not lost: 50000 pixels at 600 dpi are
    // 83.33 inches, about 2.12 million micrometres, which is over the limit.
    const double micrometres = static_cast<double>(pixels) / dpi * 25400.0;
    return micrometres <= static_cast<double>(host::kMaxPaperSide);
}

}  // namespace

PageFormat CheckPageFormat(const cups_page_header2_t& header, int page) {
    const std::string where = "page " + std::to_string(page) + ": ";
    const int channels = ChannelsOf(header.cupsColorSpace);
    if (channels == 0) {
        throw InputError(where + "colour space " + std::to_string(header.cupsColorSpace) +
                         " is not printed; the filter takes sRGB (19), RGB (1), sGray (18) or W (0)");
    }
    if (header.cupsBitsPerColor != 8) {
        throw InputError(where + std::to_string(header.cupsBitsPerColor) +
                         " bits per colour; the filter takes 8");
    }
    if (header.cupsColorOrder != CUPS_ORDER_CHUNKED) {
        throw InputError(where + "colour order " + std::to_string(header.cupsColorOrder) +
                         "; the filter takes chunky pixels (0)");
    }
    if (header.cupsWidth == 0 || header.cupsHeight == 0) {
        throw InputError(where + "the page has no pixels (" + std::to_string(header.cupsWidth) + " x " +
                         std::to_string(header.cupsHeight) + ")");
    }
    const unsigned dpiX = header.HWResolution[0];
    const unsigned dpiY = header.HWResolution[1];
    // Has to come before the WithinPaper calls, which divide by these values.
    if (dpiX < 1 || dpiY < 1 || dpiX > host::kMaxDpi || dpiY > host::kMaxDpi) {
        throw InputError(where + "the resolution " + std::to_string(dpiX) + " x " + std::to_string(dpiY) +
                         " dpi is outside 1 to " + std::to_string(host::kMaxDpi) + " dpi");
    }
    if (!WithinPaper(header.cupsWidth, dpiX) || !WithinPaper(header.cupsHeight, dpiY)) {
        throw InputError(where + std::to_string(header.cupsWidth) + " x " + std::to_string(header.cupsHeight) +
                         " pixels at " + std::to_string(dpiX) + " x " + std::to_string(dpiY) +
                         " dpi is larger than the 2 m a side the filter prints");
    }
    // Widened before multiplying, so the product is not formed in 32-bit arithmetic where size_t
    // is wider.
    const std::size_t rowBytes = static_cast<std::size_t>(header.cupsWidth) * static_cast<std::size_t>(channels);
    // A row may be longer than its pixels but not shorter: 100 RGB pixels need 24 bits each and at
    // least 300 bytes a line, so 304 passes and 299 is refused.
    if (header.cupsBitsPerPixel != 8u * static_cast<unsigned>(channels) || header.cupsBytesPerLine < rowBytes) {
        throw InputError(where + "cupsBitsPerPixel " + std::to_string(header.cupsBitsPerPixel) +
                         " and cupsBytesPerLine " + std::to_string(header.cupsBytesPerLine) + " do not fit " +
                         std::to_string(header.cupsWidth) + " pixels of " + std::to_string(channels) +
                         " bytes");
    }
    PageFormat format;
    // The casts to int keep the values: 2 m at 10000 dpi is about 787,400 pixels a side.
    format.width = static_cast<int>(header.cupsWidth);
    format.height = static_cast<int>(header.cupsHeight);
    format.channels = channels;
    format.bytesPerLine = header.cupsBytesPerLine;
    format.dpiX = static_cast<int>(dpiX);
    format.dpiY = static_cast<int>(dpiY);
    return format;
}

}  // namespace inkband::cupsfilter
