// What a page of the raster holds, checked (host's raster_page_check.h, the
// printer app's check too) against the pixels the filter prints: 8-bit chunky
// sRGB or RGB, or 8-bit sGray or W (white 255), on the printer's paper.
#pragma once

#include <cups/raster.h>

#include <cstddef>

namespace inkband::cupsfilter {

struct PageFormat {
    int width = 0;   // pixels of a raster row
    int height = 0;  // raster rows
    int channels = 0;  // 1: grey, 3: RGB
    std::size_t bytesPerLine = 0;  // what one read takes; at least width * channels
    int dpiX = 0;
    int dpiY = 0;
};

// Throws InputError naming the page and the field that the filter does not
// take: another colour space, order or depth, a page without pixels, a
// resolution outside 72 to 1200 dpi, a page longer or wider than the
// printer's largest paper, or a line length the width does not make.
PageFormat CheckPageFormat(const cups_page_header2_t& header, int page);

}  // namespace inkband::cupsfilter
