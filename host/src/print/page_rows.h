// Building the module's plane lines from halftoned pixel levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "output_api.h"
#include "print/separated_row.h"

namespace inkband::host {

// Packs pixel levels at `depth` bits each, most significant bits first, into
// `bytes`, which is resized to the row's bytes plus one spare byte. Bytes
// that lie within `blank` (runs of level 0, in order) are zeroed unread.
void PackPixels(const std::uint8_t* levels, int width, int depth, std::vector<std::uint8_t>& bytes,
                std::span<const PixelRun> blank = {});

// The pixels from the first to the last non-zero level: [left, end).
struct InkedRange {
    int left = 0;
    int end = 0;
    bool blank() const { return left == end; }
};
// Runs in `blank` (level 0, in order) are passed over unread.
InkedRange FindInkedRange(const std::uint8_t* levels, int width, std::span<const PixelRun> blank = {});

// The plane line for a row of `width` pixels inked over `range`: the range
// ends at `right` = width less `trim`; a blank line has left = right = 0.
PlaneLine DescribePlaneLine(std::uint8_t* data, InkedRange range, int width);

// The bytes [first, end) of a row packed at `depth` bits that hold the
// pixels of `range`; none for a blank range. Every other byte is 0.
struct InkedBytes {
    std::size_t first = 0;
    std::size_t end = 0;
};
InkedBytes InkedBytesOf(InkedRange range, int depth);

// The levels PackPixels packed into `bytes`, `width` of them into `levels`:
// those within `range` from their bytes, the rest 0 unread.
void UnpackPixels(const std::uint8_t* bytes, int width, int depth, InkedRange range, std::uint8_t* levels);

}  // namespace inkband::host
