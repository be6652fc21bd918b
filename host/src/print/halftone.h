// Turns a plane's coverage (0 to kFullCoverage) into pixel levels
// 0 .. levels - 1, in integers.
#pragma once

#include <array>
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

    // Coverage 0 stays level 0 and kFullCoverage becomes levels - 1
    // everywhere.
    void HalftoneRow(int y, const std::uint16_t* coverage, std::uint8_t* levels);

private:
    void DiffuseRow(int y, const std::uint16_t* coverage, std::uint8_t* levels);
    void OrderedRow(int y, const std::uint16_t* coverage, std::uint8_t* levels) const;

    DitherKind kind_;
    int maxLevel_;
    int width_;
    // Error carried into the next row, in 1 / kFullCoverage of a level,
    // indexed x + 1 (one spare cell at either end); rewritten in place as
    // the row is worked through.
    std::vector<std::int32_t> error_;
    // The 8 x 8 thresholds in 1 / kFullCoverage of a level.
    std::array<std::array<std::int32_t, 8>, 8> thresholds_{};
};

}  // namespace inkband::host
