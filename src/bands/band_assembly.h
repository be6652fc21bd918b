// Closing bands: blank planes dropped, blank bands counted as skips, inked
// bands sent as plane list and raster blocks.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// Fills the plane's pending band with empty rows up to its last row.
void PadBand(OutputContext& context, PlaneState& plane);

// Sends the pending band (every plane padded to bandLines rows) or counts it
// as blank. OUTPUT_OK, or the code of a writer that failed.
[[nodiscard]] std::int16_t EmitBand(OutputContext& context);

// One past the last band the page holds: the pending band and its buffers.
inline std::int64_t HeldBandsEnd(const OutputContext& context) {
    return std::int64_t{context.planes[0].pending.band} + context.bandBufferCount;
}

// Emits the bands from plane 0's pending band up to `limit` (exclusive).
[[nodiscard]] std::int16_t EmitPendingBands(OutputContext& context, std::int64_t limit);

// A row in a later band: completes the pending band, writes the new row into
// the carry buffers, emits what is complete and skips the bands in between.
[[nodiscard]] std::int16_t ChangeBand(OutputContext& context);

// What sending a band costs, for deciding before anything is written whether
// a row's segments fit one list.

// The plane set of the pending band as it stands (its rows so far).
BandSelection PendingBandSelection(const OutputContext& context);

// The plane set of the row just taken in, from its `current` extents, added
// to `selection`.
BandSelection AddRowSelection(const OutputContext& context, BandSelection selection);

// Segments EmitBand appends for a band of this plane set when `pendingSkip`
// blank bands precede it: skip commands, a plane list when the set differs
// from `lastSent`, the set of the band sent before, and a raster block per
// plane sent. 0 for a blank band.
std::int32_t BandSegments(const OutputContext& context, BandSelection selection, std::int64_t pendingSkip,
                          BandSelection lastSent);

}  // namespace inkband
