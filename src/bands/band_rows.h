// Rows into the band buffers: line codes appended to a plane's open raster
// block, and empty rows for the slots a band skips.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// Appends the line code of the extent's line at the node's cursor and counts
// it in the open raster block's length. `reservedRows` empty rows must still
// fit after it (the rest of the band). False, with the node's content and
// length unchanged (its free room may hold scratch bytes), when the block's
// payload would pass what its 16-bit length can carry.
[[nodiscard]] bool EncodeLine(const LineKernels& kernels, const LineExtent& extent, BufferNode& node,
                              const std::uint8_t* data, std::int32_t reservedRows);

// Appends `rows` end-of-line codes (empty rows) and counts them in the length.
void AppendEmptyRows(BufferNode& node, std::int32_t rows);

// Same band (or first line of the page): pads the skipped rows of every output
// plane's band and encodes its line. False when a band would overflow.
[[nodiscard]] bool AppendRow(OutputContext& context);

}  // namespace inkband
