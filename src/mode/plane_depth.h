// Bit depth and three-level packing of each input plane of a print mode.
#pragma once

#include <cstdint>

#include "mode/layout_selection.h"

namespace inkband {

constexpr int kTablePlanes = 6;

// Per quality row, media class and input plane: depth code in the low four
// bits, the packing flag in bit 0x20.
struct PlaneTableData {
    std::uint8_t entries[kQualityRows][kMediaClasses][kTablePlanes];
};
extern const PlaneTableData PlaneTable;

constexpr std::uint8_t kPackFlag = 0x20;

// Bits per pixel of input plane `plane`: 1, 2 or 4 (0 where the plane does not exist).
std::int16_t SelectDepth(const PrintMode& mode, std::int16_t plane);

// Non-zero when the plane's 2-bit pixels are packed five to a byte: 0x20 where
// the table decides, 1 where an override rule does.
std::int16_t SelectPacking(const PrintMode& mode, std::int16_t plane);

// 3, 2, 1 for depths 1, 2, 4; -1 for any other depth.
std::int16_t PixelShiftOfDepth(std::int16_t depth);

}  // namespace inkband
