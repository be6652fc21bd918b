// Three-level planes: five 2-bit pixels of levels 0..2 packed into one byte
// as a base-3 number.
#pragma once

#include <array>
#include <cstdint>

#include "output_api.h"
#include "raster/line_kernels.h"

namespace inkband {

constexpr std::array<std::uint8_t, 1024> BuildThreeLevelTable() {
    std::array<std::uint8_t, 1024> table{};
    for (int index = 0; index < 1024; ++index) {
        int value = 0;
        bool valid = true;
        for (int digit = 4; digit >= 0; --digit) {
            const int level = (index >> (2 * digit)) & 3;
            if (level == 3) valid = false;
            value = value * 3 + level;
        }
        table[static_cast<std::size_t>(index)] = valid ? static_cast<std::uint8_t>(value) : 0;
    }
    return table;
}

// By five 2-bit digits (first pixel in the top bits): their base-3 value, or 0
// when any digit is 3, which makes the whole group blank.
inline constexpr std::array<std::uint8_t, 1024> threeLevelTable = BuildThreeLevelTable();

// Packs the line in place from byte 0 through the byte of its last pixel and
// rewrites right, left and trim to describe the packed bytes. The caller
// guarantees non-null data and left != right.
void PackThreeLevel(const LineKernels& kernels, PlaneLine& line, std::int16_t pixelShift);

}  // namespace inkband
