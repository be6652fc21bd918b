// The body of OutputProduceTwo: one raster row taken in, placed in its band,
// and the segments it leads to handed back.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// Whether the row's numbers are ones the module can take: rows increase
// strictly from 0, and every plane line that is not blank has 0 <= left <=
// right, trim >= 0 and right - trim <= the page's line width.
bool RowIsAcceptable(const OutputContext& context, const RasterLine& line);

std::int16_t ProduceRow(OutputContext& context, RasterLine& line, OutputList** listOut);

// The body of OutputProduce: the call order moves as a row would, without one.
std::int16_t ProduceWithoutRow(OutputContext& context);

}  // namespace inkband
