#include "raster/ink_search.h"

#include <bit>
#include <cstring>

#include "raster/vector_support.h"

namespace inkband {

const std::uint8_t highBitMasks[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
const std::uint8_t lowBitMasks[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

namespace {

inline std::uint64_t LoadWord(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool ValidBitsPerPixel(std::int16_t b) { return b == 1 || b == 2 || b == 4 || b == 8; }

}  // namespace

// Blank stretches are the common case, so the scans test whole blocks of
// bytes at a time and look at single bytes only in the block that holds ink
// and at the ends of the range.
namespace {

std::int32_t FirstNonZeroPortable(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    std::int32_t i = from;
    while (i + 8 <= to + 1 && LoadWord(data + i) == 0) i += 8;
    while (i <= to && data[i] == 0) ++i;
    return i;
}

std::int32_t LastNonZeroPortable(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    std::int32_t i = to;
    while (i - 7 >= from && LoadWord(data + i - 7) == 0) i -= 8;
    while (i >= from && data[i] == 0) --i;
    return i;
}

#if INKBAND_HAS_SSE2
inline __m128i Load16(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Bit k set when byte k of the 16 is non-zero.
inline unsigned NonZeroMask16(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) ^ 0xFFFFu;
}

std::int32_t FirstNonZeroSse2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    const std::int32_t end = to + 1;
    std::int32_t i = from;
    // Ink is often right at the start: one block before the long steps.
    if (i + 16 <= end) {
        if (const unsigned mask = NonZeroMask16(Load16(data + i)); mask != 0) return i + std::countr_zero(mask);
        i += 16;
    }
    while (i + 64 <= end) {
        const __m128i any = _mm_or_si128(_mm_or_si128(Load16(data + i), Load16(data + i + 16)),
                                         _mm_or_si128(Load16(data + i + 32), Load16(data + i + 48)));
        if (NonZeroMask16(any) != 0) break;
        i += 64;
    }
    while (i + 16 <= end) {
        if (const unsigned mask = NonZeroMask16(Load16(data + i)); mask != 0) return i + std::countr_zero(mask);
        i += 16;
    }
    while (i < end && data[i] == 0) ++i;
    return i;
}

std::int32_t LastNonZeroSse2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    std::int32_t end = to + 1;  // bytes [end, to] are known blank
    if (end - 16 >= from) {
        if (const unsigned mask = NonZeroMask16(Load16(data + end - 16)); mask != 0) {
            return end - 16 + 31 - std::countl_zero(mask);
        }
        end -= 16;
    }
    while (end - 64 >= from) {
        const std::uint8_t* block = data + end - 64;
        const __m128i any = _mm_or_si128(_mm_or_si128(Load16(block), Load16(block + 16)),
                                         _mm_or_si128(Load16(block + 32), Load16(block + 48)));
        if (NonZeroMask16(any) != 0) break;
        end -= 64;
    }
    while (end - 16 >= from) {
        if (const unsigned mask = NonZeroMask16(Load16(data + end - 16)); mask != 0) {
            return end - 16 + 31 - std::countl_zero(mask);
        }
        end -= 16;
    }
    while (end > from && data[end - 1] == 0) --end;
    return end - 1;
}
#endif

#if INKBAND_HAS_AVX2
INKBAND_TARGET_AVX2 inline __m256i Load32(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

INKBAND_TARGET_AVX2 inline std::uint32_t NonZeroMask32(__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()))) ^
           0xFFFFFFFFu;
}

INKBAND_TARGET_AVX2 std::int32_t FirstNonZeroAvx2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    const std::int32_t end = to + 1;
    std::int32_t i = from;
    if (i + 32 <= end) {
        if (const std::uint32_t mask = NonZeroMask32(Load32(data + i)); mask != 0) return i + std::countr_zero(mask);
        i += 32;
    }
    while (i + 128 <= end) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(Load32(data + i), Load32(data + i + 32)),
                                            _mm256_or_si256(Load32(data + i + 64), Load32(data + i + 96)));
        if (NonZeroMask32(any) != 0) break;
        i += 128;
    }
    while (i + 32 <= end) {
        if (const std::uint32_t mask = NonZeroMask32(Load32(data + i)); mask != 0) return i + std::countr_zero(mask);
        i += 32;
    }
    return FirstNonZeroSse2(data, i, to);
}

INKBAND_TARGET_AVX2 std::int32_t LastNonZeroAvx2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    std::int32_t end = to + 1;
    if (end - 32 >= from) {
        if (const std::uint32_t mask = NonZeroMask32(Load32(data + end - 32)); mask != 0) {
            return end - 32 + 31 - std::countl_zero(mask);
        }
        end -= 32;
    }
    while (end - 128 >= from) {
        const std::uint8_t* block = data + end - 128;
        const __m256i any = _mm256_or_si256(_mm256_or_si256(Load32(block), Load32(block + 32)),
                                            _mm256_or_si256(Load32(block + 64), Load32(block + 96)));
        if (NonZeroMask32(any) != 0) break;
        end -= 128;
    }
    while (end - 32 >= from) {
        if (const std::uint32_t mask = NonZeroMask32(Load32(data + end - 32)); mask != 0) {
            return end - 32 + 31 - std::countl_zero(mask);
        }
        end -= 32;
    }
    return LastNonZeroSse2(data, from, end - 1);
}
#endif

}  // namespace

std::int32_t FirstNonZeroByteOn(VectorPath path, const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    switch (VectorPathAvailable(path) ? path : VectorPath::kPortable) {
#if INKBAND_HAS_AVX2
        case VectorPath::kAvx2: return FirstNonZeroAvx2(data, from, to);
#endif
#if INKBAND_HAS_SSE2
        case VectorPath::kSse2: return FirstNonZeroSse2(data, from, to);
#endif
        default: return FirstNonZeroPortable(data, from, to);
    }
}

std::int32_t LastNonZeroByteOn(VectorPath path, const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    switch (VectorPathAvailable(path) ? path : VectorPath::kPortable) {
#if INKBAND_HAS_AVX2
        case VectorPath::kAvx2: return LastNonZeroAvx2(data, from, to);
#endif
#if INKBAND_HAS_SSE2
        case VectorPath::kSse2: return LastNonZeroSse2(data, from, to);
#endif
        default: return LastNonZeroPortable(data, from, to);
    }
}

// Ranges under 64 bytes gain nothing from 32-byte blocks.
std::int32_t FirstNonZeroByte(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
#if INKBAND_HAS_AVX2
    if (to - from >= 63 && ProcessorHasAvx2()) return FirstNonZeroAvx2(data, from, to);
#endif
#if INKBAND_HAS_SSE2
    return FirstNonZeroSse2(data, from, to);
#else
    return FirstNonZeroPortable(data, from, to);
#endif
}

std::int32_t LastNonZeroByte(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
#if INKBAND_HAS_AVX2
    if (to - from >= 63 && ProcessorHasAvx2()) return LastNonZeroAvx2(data, from, to);
#endif
#if INKBAND_HAS_SSE2
    return LastNonZeroSse2(data, from, to);
#else
    return LastNonZeroPortable(data, from, to);
#endif
}

std::int16_t FindInkBytes(const PlaneLine& line, std::int16_t pixelShift, std::int32_t& first, std::int32_t& last) {
    first = 0;
    last = 0;
    if (line.data == nullptr || line.left == line.right) return kNoInk;
    const std::int32_t from = static_cast<std::int32_t>(line.left) >> pixelShift;
    const std::int32_t to = (static_cast<std::int32_t>(line.right) - line.trim - 1) >> pixelShift;
    if (from > to) return kNoInk;
    const std::int32_t found = FirstNonZeroByte(line.data, from, to);
    if (found > to) return kNoInk;
    first = found;
    last = LastNonZeroByte(line.data, found, to);
    return kInk;
}

std::int16_t FindInkPixels(const std::uint8_t* data, std::int16_t b, std::int16_t& left, std::int16_t& count) {
    if (data == nullptr || !ValidBitsPerPixel(b) || left < 0 || count < 0) return -1;
    const std::int32_t end = static_cast<std::int32_t>(left) + count;
    if (end > 32767) return -1;
    if (count == 0) return 0;
    const std::int32_t q = 8 / b;
    auto inked = [&](std::int32_t p) {
        return (data[p / q] & (highBitMasks[b] >> ((p % q) * b))) != 0;
    };

    // Forward: pixel by pixel to a byte boundary, whole zero bytes, then the
    // pixels of the first non-zero byte.
    std::int32_t p = left;
    while (p < end && p % q != 0 && !inked(p)) ++p;
    if (p < end && p % q == 0) {
        const std::int32_t wholeBytesEnd = end / q;  // bytes below it lie wholly in the range
        std::int32_t byte = FirstNonZeroByte(data, p / q, wholeBytesEnd - 1);
        p = byte * q > p ? byte * q : p;
        while (p < end && !inked(p)) ++p;
    }
    if (p >= end) {
        count = 0;
        return 0;
    }

    // Backward from the end: the last inked pixel exists, at p or after it.
    std::int32_t e = end;
    while (e > p && e % q != 0 && !inked(e - 1)) --e;
    if (e % q == 0) {
        const std::int32_t byte = LastNonZeroByte(data, p / q, e / q - 1);
        e = (byte + 1) * q;
        if (e > end) e = end;
        while (!inked(e - 1)) --e;
    }
    left = static_cast<std::int16_t>(p);
    count = static_cast<std::int16_t>(e - p);
    return 0;
}

std::int16_t MaskEdgeBytes(const std::uint8_t* data, std::int16_t b, std::int16_t* left, std::int16_t* count,
                           std::uint8_t* edge) {
    if (left == nullptr || count == nullptr || edge == nullptr) return -1;
    edge[0] = 0;
    edge[1] = 0;
    if (FindInkPixels(data, b, *left, *count) != 0) return -1;
    if (*count == 0) {
        *left = 0;
        return 0;
    }
    const std::int32_t q = 8 / b;
    const std::int32_t f = *left;
    const std::int32_t x = f + *count;
    const std::int32_t firstByte = f / q;
    const std::int32_t endByte = x / q;
    *left = static_cast<std::int16_t>(firstByte);
    *count = static_cast<std::int16_t>(endByte - firstByte - 1);
    edge[0] = static_cast<std::uint8_t>(data[firstByte] & (0xFF >> ((f % q) * b)));
    const std::int32_t r = x % q;
    if (r != 0) edge[1] = static_cast<std::uint8_t>(data[endByte] & (0xFF << (8 - r * b)));
    if (*count < 0) {
        edge[0] = static_cast<std::uint8_t>(edge[0] & edge[1]);
        edge[1] = 0;
        *count = 0;
    }
    return 0;
}

void ZeroBytes(std::uint8_t* address, std::int32_t n) {
    if (address == nullptr || n <= 0) return;
    std::memset(address, 0, static_cast<std::size_t>(n));
}

}  // namespace inkband
