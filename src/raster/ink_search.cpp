#include "raster/ink_search.h"

#include <bit>
#include <cstring>

#include "raster/kernel_entries.h"

namespace inkband {

const std::uint8_t highBitMasks[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

namespace {

inline std::uint64_t LoadWord(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool ValidBitsPerPixel(std::int16_t b) { return b == 1 || b == 2 || b == 4 || b == 8; }

// The blocks the vector scans test: NonZeroMask has bit k set when byte k of
// the block at `at` is non-zero; AnyNonZero4 tells whether four blocks from
// `at` hold any non-zero byte. No vector crosses a call, so the shared scans
// below need no instruction set of their own.
#if INKBAND_HAS_SSE2
struct Sse2Blocks {
    static constexpr std::int32_t kBytes = 16;
    static __m128i Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static std::uint32_t Mask(__m128i bytes) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) ^ 0xFFFFu;
    }
    static std::uint32_t NonZeroMask(const std::uint8_t* at) { return Mask(Load(at)); }
    static bool AnyNonZero4(const std::uint8_t* at) {
        const __m128i any = _mm_or_si128(_mm_or_si128(Load(at), Load(at + 16)), _mm_or_si128(Load(at + 32), Load(at + 48)));
        return Mask(any) != 0;
    }
    // What is left after the last whole block: single bytes.
    static std::int32_t FirstInTail(const std::uint8_t* data, std::int32_t i, std::int32_t to) {
        while (i <= to && data[i] == 0) ++i;
        return i;
    }
    static std::int32_t LastInTail(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
        while (to >= from && data[to] == 0) --to;
        return to;
    }
};
#endif

#if INKBAND_HAS_AVX2
struct Avx2Blocks {
    static constexpr std::int32_t kBytes = 32;
    INKBAND_TARGET_AVX2 static __m256i Load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    INKBAND_TARGET_AVX2 static std::uint32_t Mask(__m256i bytes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()))) ^
               0xFFFFFFFFu;
    }
    INKBAND_TARGET_AVX2 static std::uint32_t NonZeroMask(const std::uint8_t* at) { return Mask(Load(at)); }
    INKBAND_TARGET_AVX2 static bool AnyNonZero4(const std::uint8_t* at) {
        const __m256i any = _mm256_or_si256(_mm256_or_si256(Load(at), Load(at + 32)),
                                            _mm256_or_si256(Load(at + 64), Load(at + 96)));
        return Mask(any) != 0;
    }
    // Under 32 bytes are left: the 16-byte blocks take them.
    static std::int32_t FirstInTail(const std::uint8_t* data, std::int32_t i, std::int32_t to) {
        return FirstNonZeroSse2(data, i, to);
    }
    static std::int32_t LastInTail(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
        return LastNonZeroSse2(data, from, to);
    }
};
#endif

// Blank stretches are the common case, so the scans test four blocks at a
// time and look at single blocks only where ink is near and at the ends of
// the range. Ink is often right at the start of the range (or at its end, for
// the backward scan), so one block is tested there before the long steps.
template <typename Blocks>
INKBAND_ALWAYS_INLINE std::int32_t FirstNonZeroWith(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    constexpr std::int32_t kBlock = Blocks::kBytes;
    const std::int32_t end = to + 1;
    std::int32_t i = from;
    if (i + kBlock <= end) {
        if (const std::uint32_t mask = Blocks::NonZeroMask(data + i); mask != 0) return i + std::countr_zero(mask);
        i += kBlock;
    }
    while (i + 4 * kBlock <= end && !Blocks::AnyNonZero4(data + i)) i += 4 * kBlock;
    while (i + kBlock <= end) {
        if (const std::uint32_t mask = Blocks::NonZeroMask(data + i); mask != 0) return i + std::countr_zero(mask);
        i += kBlock;
    }
    return Blocks::FirstInTail(data, i, to);
}

template <typename Blocks>
INKBAND_ALWAYS_INLINE std::int32_t LastNonZeroWith(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    constexpr std::int32_t kBlock = Blocks::kBytes;
    std::int32_t end = to + 1;  // bytes [end, to] are known blank
    if (end - kBlock >= from) {
        if (const std::uint32_t mask = Blocks::NonZeroMask(data + end - kBlock); mask != 0) {
            return end - kBlock + 31 - std::countl_zero(mask);
        }
        end -= kBlock;
    }
    while (end - 4 * kBlock >= from && !Blocks::AnyNonZero4(data + end - 4 * kBlock)) end -= 4 * kBlock;
    while (end - kBlock >= from) {
        if (const std::uint32_t mask = Blocks::NonZeroMask(data + end - kBlock); mask != 0) {
            return end - kBlock + 31 - std::countl_zero(mask);
        }
        end -= kBlock;
    }
    return Blocks::LastInTail(data, from, end - 1);
}

}  // namespace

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
std::int32_t FirstNonZeroSse2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    return FirstNonZeroWith<Sse2Blocks>(data, from, to);
}

std::int32_t LastNonZeroSse2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    return LastNonZeroWith<Sse2Blocks>(data, from, to);
}
#endif

#if INKBAND_HAS_AVX2
// Ranges under 64 bytes gain nothing from 32-byte blocks.
INKBAND_TARGET_AVX2 std::int32_t FirstNonZeroAvx2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    if (to - from < 63) return FirstNonZeroSse2(data, from, to);
    return FirstNonZeroWith<Avx2Blocks>(data, from, to);
}

INKBAND_TARGET_AVX2 std::int32_t LastNonZeroAvx2(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    if (to - from < 63) return LastNonZeroSse2(data, from, to);
    return LastNonZeroWith<Avx2Blocks>(data, from, to);
}
#endif

InkState FindInkBytes(const LineKernels& kernels, const PlaneLine& line, std::int16_t pixelShift,
                      std::int32_t& first, std::int32_t& last) {
    first = 0;
    last = 0;
    if (line.data == nullptr || line.left == line.right) return kNoInk;
    const std::int32_t from = static_cast<std::int32_t>(line.left) >> pixelShift;
    const std::int32_t to = (static_cast<std::int32_t>(line.right) - line.trim - 1) >> pixelShift;
    if (from > to) return kNoInk;
    const std::int32_t found = kernels.firstNonZero(line.data, from, to);
    if (found > to) return kNoInk;
    first = found;
    last = kernels.lastNonZero(line.data, found, to);
    return kInk;
}

std::int16_t FindInkPixels(const LineKernels& kernels, const std::uint8_t* data, std::int16_t b, std::int16_t& left,
                           std::int16_t& count) {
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
        std::int32_t byte = kernels.firstNonZero(data, p / q, wholeBytesEnd - 1);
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
        const std::int32_t byte = kernels.lastNonZero(data, p / q, e / q - 1);
        e = (byte + 1) * q;
        if (e > end) e = end;
        while (!inked(e - 1)) --e;
    }
    left = static_cast<std::int16_t>(p);
    count = static_cast<std::int16_t>(e - p);
    return 0;
}

std::int16_t MaskEdgeBytes(const LineKernels& kernels, const std::uint8_t* data, std::int16_t b, std::int16_t* left,
                           std::int16_t* count, std::uint8_t* edge) {
    if (left == nullptr || count == nullptr || edge == nullptr) return -1;
    edge[0] = 0;
    edge[1] = 0;
    if (FindInkPixels(kernels, data, b, *left, *count) != 0) return -1;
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
