#include "print/page_rows.h"

#include <algorithm>
#include <cstddef>

namespace inkband::host {

void PackPixels(const std::uint8_t* levels, int width, int depth, std::vector<std::uint8_t>& bytes) {
    const int perByte = 8 / depth;
    const auto rowBytes = static_cast<std::size_t>((width + perByte - 1) / perByte);
    bytes.assign(rowBytes + 1, 0);
    const int mask = (1 << depth) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - depth * (x % perByte + 1);
        bytes[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>((levels[x] & mask) << shift);
    }
}

InkedRange FindInkedRange(const std::uint8_t* levels, int width) {
    const std::uint8_t* end = levels + width;
    const std::uint8_t* first = std::find_if(levels, end, [](std::uint8_t level) { return level != 0; });
    if (first == end) return {};
    int last = width - 1;
    while (levels[last] == 0) --last;
    return {static_cast<int>(first - levels), last + 1};
}

PlaneLine DescribePlaneLine(std::uint8_t* data, InkedRange range, int width) {
    PlaneLine line{};
    line.data = data;
    if (range.blank()) return line;
    line.left = static_cast<std::int16_t>(range.left);
    line.right = static_cast<std::int16_t>(width);
    line.trim = static_cast<std::int16_t>(width - range.end);
    return line;
}

}  // namespace inkband::host
