#include "raster/three_level.h"

#include "raster/ink_search.h"

namespace inkband {

void PackThreeLevel(PlaneLine& line, std::int16_t pixelShift) {
    std::uint8_t* data = line.data;
    const std::int32_t leadingBytes = static_cast<std::int32_t>(line.left) >> pixelShift;
    ZeroBytes(data, leadingBytes);

    // Groups of five are counted from pixel 0 of the line, not from `left`.
    const std::int32_t rangeEnd = static_cast<std::int32_t>(line.right) - line.trim;
    const std::int32_t n = rangeEnd > 0 ? ((rangeEnd - 1) >> pixelShift) + 1 : 0;
    std::int32_t j = 0;
    std::int32_t d = 0;
    int shift = 6;
    // Output byte j never lies after input byte d, so packing in place is safe.
    while (d < n) {
        const std::uint32_t window = (static_cast<std::uint32_t>(data[d]) << 8) | (d + 1 < n ? data[d + 1] : 0u);
        data[j++] = threeLevelTable[(window >> shift) & 0x3FF];
        if (shift == 0) {
            shift = 6;
            d += 2;
        } else {
            shift -= 2;
            d += 1;
        }
    }
    const std::int32_t k = j > 0 ? FirstNonZeroByte(data, 0, j - 1) : 0;
    line.right = static_cast<std::int16_t>(j << pixelShift);
    line.left = static_cast<std::int16_t>(k << pixelShift);
    line.trim = 0;
}

}  // namespace inkband
