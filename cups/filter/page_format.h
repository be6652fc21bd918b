// What a page of the raster holds, checked against the pixels the filter
// prints: 8-bit chunky sRGB or RGB, or 8-bit sGray or W (white 255).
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
// resolution outside 1 to 10000 dpi, or a page longer or wider than 2 m.
PageFormat CheckPageFormat(const cups_page_header2_t& header, int page);

}  // namespace inkband::cupsfilter
