// Where a row lands: its band and its slot within the band.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

inline void PlaceRow(const OutputContext& context, LineExtent& extent, std::int32_t row) {
    extent.bandSlot = static_cast<std::int16_t>(row % context.bandLines);
    extent.band = row / context.bandLines;
}

inline void PlaceBlankLine(const OutputContext& context, LineExtent& extent, std::int32_t row) {
    extent.blank = kNoInk;
    extent.first = 0;
    extent.last = 0;
    PlaceRow(context, extent, row);
}

}  // namespace inkband
