// The page header a rasterizer makes from the PPD with some options marked,
// as CUPS's PPD interpreter runs the code of every marked choice.
#pragma once

#include <cups/raster.h>

#include <string>

namespace inkband::cupsfilter::testing {

// `options` as a job's options string ("InkbandMode=fine PageSize=A6"), laid
// over the PPD's defaults. Throws std::runtime_error when the PPD cannot be
// read or its code cannot be interpreted.
cups_page_header2_t HeaderFromPpd(const std::string& ppdPath, const std::string& options);

}  // namespace inkband::cupsfilter::testing
