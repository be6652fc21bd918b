// Building the module's plane lines from halftoned pixel levels.
#pragma once

#include <cstdint>
#include <vector>

#include "output_api.h"

namespace inkband::host {

// Packs pixel levels at `depth` bits each, most significant bits first, into
// `bytes`, which is resized to the row's bytes plus one spare byte.
void PackPixels(const std::uint8_t* levels, int width, int depth, std::vector<std::uint8_t>& bytes);

// The pixels from the first to the last non-zero level: [left, end).
struct InkedRange {
    int left = 0;
    int end = 0;
    bool blank() const { return left == end; }
};
InkedRange FindInkedRange(const std::uint8_t* levels, int width);

// The plane line for a row of `width` pixels inked over `range`: the range
// ends at `right` = width less `trim`; a blank line has left = right = 0.
PlaneLine DescribePlaneLine(std::uint8_t* data, InkedRange range, int width);

}  // namespace inkband::host
