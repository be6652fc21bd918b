// Turns a plane's coverage (0 to 1) into pixel levels 0 .. levels - 1.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "inkband/print_settings.h"

namespace inkband::host {

// "diffusion" or "ordered"; false for any other name.
bool ParseDitherKind(std::string_view name, DitherKind& kind);

// Halftones one plane row after row; rows must come in order from the top,
// since error diffusion carries error into the next row.
class PlaneHalftoner {
public:
    PlaneHalftoner(DitherKind kind, int levels, int width);

    // Coverage 0 stays level 0 and coverage 1 becomes levels - 1 everywhere.
    void HalftoneRow(int y, const float* coverage, std::uint8_t* levels);

private:
    void DiffuseRow(int y, const float* coverage, std::uint8_t* levels);
    void OrderedRow(int y, const float* coverage, std::uint8_t* levels) const;

    DitherKind kind_;
    int maxLevel_;
    int width_;
    std::vector<float> error_;      // for this row, indexed x + 1
    std::vector<float> nextError_;  // for the row below
};

}  // namespace inkband::host
