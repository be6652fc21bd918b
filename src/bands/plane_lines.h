// A raster row's plane lines made ready for the bands: three-level planes
// packed, layouts 7 and 10 split, and every output plane's extent measured
// and placed in its band.
#pragma once

#include "context/output_context.h"

namespace inkband {

// Packs three-level planes and measures every input plane line of an ordinary
// layout into the plane's work line and `current` extent.
void PrepareLines(OutputContext& context, RasterLine& line);

// Splits the row's input planes into the output planes' line buffers and sets
// every output plane's work line and `current` extent. Cleans the host's lines
// in place.
void SplitLevels(OutputContext& context, RasterLine& line);

}  // namespace inkband
