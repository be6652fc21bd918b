// Bit masks over a span, one bit per byte, 64 to a word: the lookups the run
// coders share when they walk such masks.
#pragma once

#include <bit>
#include <cstdint>

#include "raster/vector_support.h"

namespace inkband {

// First set bit at or after `from`, or words * 64 when there is none.
INKBAND_ALWAYS_INLINE std::int32_t NextSetBit(const std::uint64_t* bits, std::int32_t words, std::int32_t from) {
    std::int32_t w = from >> 6;
    const std::uint64_t x = bits[w] >> (from & 63);
    if (x != 0) return from + std::countr_zero(x);
    while (++w < words) {
        if (bits[w] != 0) return w * 64 + std::countr_zero(bits[w]);
    }
    return words * 64;
}

// The 64 bits from `from` on; reads the word after from's.
INKBAND_ALWAYS_INLINE std::uint64_t BitsFrom(const std::uint64_t* bits, std::int32_t from) {
    const std::int32_t w = from >> 6;
    const int shift = from & 63;
    return (bits[w] >> shift) | ((bits[w + 1] << 1) << (63 - shift));
}

}  // namespace inkband
