// Taking in one raster row: validation, preparation of every plane line,
// placing the row in its band, and the action it leads to.
#pragma once

#include <cstdint>

#include "interface/output_context.h"

namespace inkband {

// Rows beyond this band are refused: the skip that reaches them must fit in
// one call's segment list (40 skip commands of 7FFF bands).
constexpr std::int32_t kMaxBand = 40 * 0x7FFF;

// Whether the module can take the row: rows increase strictly from 0, lie
// within kMaxBand, and every plane line that is not blank has 0 <= left <=
// right, trim >= 0 and right - trim <= the page's line width.
bool RowIsAcceptable(const OutputContext& context, const RasterLine& line);

// Packs three-level planes and measures every input plane line of an ordinary
// layout into the plane's work line and `current` extent.
void PrepareLines(OutputContext& context, RasterLine& line);

// The work of OutputProduceTwo on a context.
std::int16_t ProduceRow(OutputContext& context, RasterLine& line, OutputList** listOut);

}  // namespace inkband
