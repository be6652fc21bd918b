/*
 * Picks the job's resolution from its first page and works out, for each page, its printed size
 * and whether its pixels must be rescaled to get there.
 */
#include "filter/job_resolution.h"

#include <algorithm>
#include <cmath>

namespace inkband::cupsfilter {
namespace {

// One pixel at 1200 dpi is 0.25 of a pixel at 300 and would round to 0; the floor keeps it at 1.
int Scaled(int pixels, int dpi, int resolution) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * resolution / dpi)));
}

}  // namespace

int JobResolution(const PageFormat& first) { return std::max(first.dpiX, first.dpiY) > 300 ? 600 : 300; }

host::PixelSize PrintedSize(const PageFormat& format, int resolution) {
    return {Scaled(format.width, format.dpiX, resolution), Scaled(format.height, format.dpiY, resolution)};
}

bool NeedsResampling(const PageFormat& format, int resolution) {
    return format.dpiX != resolution || format.dpiY != resolution;
}

}  // namespace inkband::cupsfilter
