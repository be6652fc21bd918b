// The printer commands that travel in the command chain: page header, plane
// list and skip. Each is built in the node that receives it.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// Writes one skip command for `count` bands (1 to 7FFF) at `destination`.
// Returns the bytes written: 7, or 0 for a count of 0 or less.
std::int32_t BuildSkipCommand(std::int16_t count, std::uint8_t* destination);

// The writers below each put their command in a node of its own and hand it
// over as a segment. They return OUTPUT_OK, OUTPUT_NO_MEMORY when a command
// node cannot be allocated, or OUTPUT_BAD_ARGUMENT when the call needs more
// segments than the list holds; the producing call then rolls back.

// Sends n bands of skip (n > 0), split into commands of at most 7FFF bands.
[[nodiscard]] std::int16_t WriteSkip(OutputContext& context, std::int64_t n);

// ESC ( I and ESC ( J with the rows per band, as one 12-byte segment.
[[nodiscard]] std::int16_t WritePageHeader(OutputContext& context);

// The plane list for a band selection: 1 "K", 2 "k", 3 "Kk", 4 the layout's full list.
[[nodiscard]] std::int16_t WritePlaneList(OutputContext& context, BandSelection selection);

// The form feed byte 0C.
[[nodiscard]] std::int16_t WriteFormFeed(OutputContext& context);

// Segments one skip of n bands needs.
inline std::int32_t SkipCommandCount(std::int64_t n) {
    return n <= 0 ? 0 : static_cast<std::int32_t>((n - 1) / 0x7FFF + 1);
}

}  // namespace inkband
