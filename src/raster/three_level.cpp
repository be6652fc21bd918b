#include "raster/three_level.h"

#include <cstring>

#include "raster/ink_search.h"

namespace inkband {

namespace {

// Five input bytes hold twenty pixels, exactly four groups, so the line is
// packed a chunk at a time; bytes past the last whole chunk go group by group.
constexpr std::int32_t kChunkInputBytes = 5;
constexpr std::int32_t kChunkGroups = 4;

inline std::uint64_t LoadChunk(const std::uint8_t* at) {
    return static_cast<std::uint64_t>(at[0]) << 32 | static_cast<std::uint64_t>(at[1]) << 24 |
           static_cast<std::uint64_t>(at[2]) << 16 | static_cast<std::uint64_t>(at[3]) << 8 | at[4];
}

inline std::uint8_t PackedGroup(std::uint64_t chunk, int group) {
    return threeLevelTable[(chunk >> (10 * (kChunkGroups - 1 - group))) & 0x3FF];
}

}  // namespace

void PackThreeLevel(PlaneLine& line, std::int16_t pixelShift) {
    std::uint8_t* data = line.data;
    const std::int32_t leadingBytes = static_cast<std::int32_t>(line.left) >> pixelShift;
    ZeroBytes(data, leadingBytes);

    // Groups of five are counted from pixel 0 of the line, not from `left`.
    const std::int32_t rangeEnd = static_cast<std::int32_t>(line.right) - line.trim;
    const std::int32_t n = rangeEnd > 0 ? ((rangeEnd - 1) >> pixelShift) + 1 : 0;
    // Output byte j never lies after input byte d, and every input byte of a
    // chunk is read before its groups are stored, so packing in place is safe.
    std::int32_t j = 0;
    std::int32_t d = 0;
    while (d + kChunkInputBytes <= n) {
        const std::uint64_t chunk = LoadChunk(data + d);
        if (chunk == 0) {
            // A blank stretch packs to zero bytes: find where ink resumes
            // and fill the groups of the whole chunks before it at once.
            const std::int32_t ink = FirstNonZeroByte(data, d, n - 1);
            const std::int32_t resume = ink - ink % kChunkInputBytes;
            const std::int32_t zeroGroups = (resume - d) / kChunkInputBytes * kChunkGroups;
            std::memset(data + j, 0, static_cast<std::size_t>(zeroGroups));
            j += zeroGroups;
            d = resume;
            continue;
        }
        for (int group = 0; group < kChunkGroups; ++group) data[j + group] = PackedGroup(chunk, group);
        j += kChunkGroups;
        d += kChunkInputBytes;
    }
    int shift = 6;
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
