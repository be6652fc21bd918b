// The raster payload: one run-length line code per row, ended by 0x80.
#pragma once

#include <cstdint>

#include "interface/output_context.h"
#include "raster/vector_path.h"

namespace inkband {

constexpr std::uint8_t kEndOfLine = 0x80;

// Codes `count` bytes from `source` as literal and repeat runs at
// `destination`; returns the bytes written (at most count + ceil(count/126)).
std::int32_t PackRuns(std::uint8_t* destination, const std::uint8_t* source, std::int32_t count);

// PackRuns on a chosen vector path, for comparing the paths; a path that is
// not available runs the portable code, and AVX2 runs the SSE2 code. Every
// path writes the same bytes.
std::int32_t PackRunsOn(VectorPath path, std::uint8_t* destination, const std::uint8_t* source, std::int32_t count);

// PackRunsOn for a destination with free room up to `limit` (null: none past
// the code). The coder may write scratch bytes into that room past its code,
// which lets it copy short literals in whole blocks without branching on
// their length; the code comes out as PackRuns writes it, and nothing at or
// past `limit` is touched.
std::int32_t PackRunsWithin(VectorPath path, std::uint8_t* destination, const std::uint8_t* limit,
                            const std::uint8_t* source, std::int32_t count);

// Most bytes the line code of a line of `lineBytes` bytes can take.
inline std::int32_t WorstLineCodeBytes(std::int32_t lineBytes) {
    return lineBytes + lineBytes / 126 + 4;
}

// Appends the line code of the extent's line at the node's cursor and counts
// it in the open raster block's length. `reservedRows` empty rows must still
// fit after it (the rest of the band). False, with the node's content and
// length unchanged (its free room may hold scratch bytes), when
// the block's payload would pass what its 16-bit length can carry.
[[nodiscard]] bool EncodeLine(const LineExtent& extent, BufferNode& node, const std::uint8_t* data,
                              std::int32_t reservedRows);

// Same band (or first line of the page): pads the skipped rows of every output
// plane's band and encodes its line. False when a band would overflow.
[[nodiscard]] bool AppendRow(OutputContext& context);

}  // namespace inkband
