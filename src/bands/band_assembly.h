// Closing bands: blank planes dropped, blank bands counted as skips, inked
// bands sent as plane list and raster blocks.
#pragma once

#include <cstdint>

#include "interface/output_context.h"

namespace inkband {

// Fills the plane's pending band with empty rows up to its last row.
void PadBand(OutputContext& context, PlaneState& plane);

// Sends the pending band (every plane padded to bandLines rows) or counts it
// as blank. OUTPUT_OK, or the code of a writer that failed.
[[nodiscard]] std::int16_t EmitBand(OutputContext& context);

// Emits the bands from plane 0's pending band up to `limit` (exclusive),
// advancing every plane's pending band as it goes, then puts them back.
[[nodiscard]] std::int16_t EmitPendingBands(OutputContext& context, std::int32_t limit);

// A row in a later band: completes the pending band, writes the new row into
// the carry buffers, emits what is complete and skips the bands in between.
[[nodiscard]] std::int16_t ChangeBand(OutputContext& context);

}  // namespace inkband
