// The printer prints at 300 or 600 dpi, the same across and down; a raster
// at any other resolution, square or not, is resampled to the job's.
#pragma once

#include "filter/page_format.h"
#include "layout/pixel_geometry.h"

namespace inkband::cupsfilter {

// 600 when either axis of the job's first page passes 300 dpi, else 300:
// the finer resolution whenever the raster has the detail for it.
int JobResolution(const PageFormat& first);

// The page in printer pixels at `resolution` both ways: the raster's size on
// paper, each side rounded to the nearest pixel (at least one).
host::PixelSize PrintedSize(const PageFormat& format, int resolution);

// Whether the raster's pixels are not already the printer's.
bool NeedsResampling(const PageFormat& format, int resolution);

}  // namespace inkband::cupsfilter
