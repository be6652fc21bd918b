#include "raster/three_level.h"

#include <cstring>

#include "raster/ink_search.h"
#include "raster/kernel_entries.h"

namespace inkband {

namespace {

// Five input bytes hold twenty pixels, exactly four groups, so the line is
// packed whole chunks at a time from any multiple of five bytes; bytes past
// the last whole chunk go group by group.
constexpr std::int32_t kChunkInputBytes = 5;
constexpr std::int32_t kChunkGroups = 4;

inline std::uint64_t LoadChunk(const std::uint8_t* at) {
    return static_cast<std::uint64_t>(at[0]) << 32 | static_cast<std::uint64_t>(at[1]) << 24 |
           static_cast<std::uint64_t>(at[2]) << 16 | static_cast<std::uint64_t>(at[3]) << 8 | at[4];
}

struct PortableStep {
    static constexpr std::int32_t kInputBytes = kChunkInputBytes;
    static constexpr std::int32_t kReadBytes = kChunkInputBytes;

    static bool Blank(const std::uint8_t* in) { return LoadChunk(in) == 0; }

    static void Pack(const std::uint8_t* in, std::uint8_t* out) {
        const std::uint64_t chunk = LoadChunk(in);
        for (int group = 0; group < kChunkGroups; ++group) {
            out[group] = threeLevelTable[(chunk >> (10 * (kChunkGroups - 1 - group))) & 0x3FF];
        }
    }
};

#if INKBAND_HAS_SSSE3
// Eight groups from ten input bytes in 16-bit lanes: each lane takes the two
// bytes its ten bits lie in, shifts them to the top, and turns its five 2-bit
// digits into base 3 by two-digit lookups; a digit of 3 blanks the lane.
INKBAND_TARGET_SSSE3 INKBAND_ALWAYS_INLINE __m128i PackEightGroups(__m128i bytes) {
    const __m128i pairs = _mm_shuffle_epi8(bytes, _mm_setr_epi8(1, 0, 2, 1, 3, 2, 4, 3, 6, 5, 7, 6, 8, 7, 9, 8));
    const __m128i group = _mm_srli_epi16(_mm_mullo_epi16(pairs, _mm_setr_epi16(1, 4, 16, 64, 1, 4, 16, 64)), 6);
    // Digits 3-4 (bits 3..0) to the low byte, digits 1-2 (bits 7..4) to the high byte.
    const __m128i nibbles = _mm_or_si128(_mm_and_si128(group, _mm_set1_epi16(0x000F)),
                                         _mm_and_si128(_mm_slli_epi16(group, 4), _mm_set1_epi16(0x0F00)));
    const __m128i twoDigits = _mm_shuffle_epi8(_mm_setr_epi8(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 0, 0, 0, 0), nibbles);
    const __m128i lowFour = _mm_maddubs_epi16(twoDigits, _mm_set1_epi16(0x0901));
    const __m128i value = _mm_add_epi16(lowFour, _mm_mullo_epi16(_mm_srli_epi16(group, 8), _mm_set1_epi16(81)));
    const __m128i threes = _mm_and_si128(_mm_and_si128(group, _mm_srli_epi16(group, 1)), _mm_set1_epi16(0x155));
    return _mm_and_si128(value, _mm_cmpeq_epi16(threes, _mm_setzero_si128()));
}

struct Ssse3Step {
    static constexpr std::int32_t kInputBytes = 2 * kChunkInputBytes;
    static constexpr std::int32_t kReadBytes = 16;

    INKBAND_TARGET_SSSE3 static bool Blank(const std::uint8_t* in) {
        const __m128i zero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_setzero_si128());
        return (_mm_movemask_epi8(zero) & 0x3FF) == 0x3FF;
    }

    INKBAND_TARGET_SSSE3 static void Pack(const std::uint8_t* in, std::uint8_t* out) {
        const __m128i value = PackEightGroups(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(value, value));
    }
};
#endif

#if INKBAND_HAS_AVX2
struct Avx2Step {
    static constexpr std::int32_t kInputBytes = 4 * kChunkInputBytes;
    static constexpr std::int32_t kReadBytes = 32;  // the blank test's load; packing reads 26

    INKBAND_TARGET_AVX2 static bool Blank(const std::uint8_t* in) {
        const __m256i zero = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)),
                                               _mm256_setzero_si256());
        return (static_cast<unsigned>(_mm256_movemask_epi8(zero)) & 0xFFFFFu) == 0xFFFFFu;
    }

    // The SSSE3 lanes' work on both halves of a 256-bit register at once.
    INKBAND_TARGET_AVX2 static void Pack(const std::uint8_t* in, std::uint8_t* out) {
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * kChunkInputBytes)), 1);
        const __m256i pairs = _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(1, 0, 2, 1, 3, 2, 4, 3, 6, 5, 7, 6, 8, 7, 9, 8,
                                                                          1, 0, 2, 1, 3, 2, 4, 3, 6, 5, 7, 6, 8, 7, 9, 8));
        const __m256i group = _mm256_srli_epi16(
            _mm256_mullo_epi16(pairs, _mm256_setr_epi16(1, 4, 16, 64, 1, 4, 16, 64, 1, 4, 16, 64, 1, 4, 16, 64)), 6);
        const __m256i nibbles = _mm256_or_si256(_mm256_and_si256(group, _mm256_set1_epi16(0x000F)),
                                                _mm256_and_si256(_mm256_slli_epi16(group, 4), _mm256_set1_epi16(0x0F00)));
        const __m256i twoDigits = _mm256_shuffle_epi8(
            _mm256_setr_epi8(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 0, 0, 0, 0),
            nibbles);
        const __m256i lowFour = _mm256_maddubs_epi16(twoDigits, _mm256_set1_epi16(0x0901));
        const __m256i value =
            _mm256_add_epi16(lowFour, _mm256_mullo_epi16(_mm256_srli_epi16(group, 8), _mm256_set1_epi16(81)));
        const __m256i threes =
            _mm256_and_si256(_mm256_and_si256(group, _mm256_srli_epi16(group, 1)), _mm256_set1_epi16(0x155));
        const __m256i kept = _mm256_and_si256(value, _mm256_cmpeq_epi16(threes, _mm256_setzero_si256()));
        const __m256i packed = _mm256_packus_epi16(kept, kept);  // each half: its eight bytes twice
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_unpacklo_epi64(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
    }
};
#endif

// Packs whole steps from input byte d (a multiple of five) while a step's
// reads stay inside the n input bytes; output byte j = d / 5 * 4. A blank
// stretch packs to zero bytes: the ink scan finds where ink resumes and the
// groups before it are filled at once.
//
// In place: a step reads all its bytes before it stores, and stores below
// the first byte the next step reads (j + 16 <= d + 20 for every d), so
// output never overtakes input.
template <typename Step, FirstNonZeroKernel kScan>
INKBAND_ALWAYS_INLINE void PackSteps(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j) {
    while (d + Step::kReadBytes <= n) {
        if (Step::Blank(data + d)) {
            const std::int32_t ink = kScan(data, d, n - 1);
            const std::int32_t resume = ink - ink % kChunkInputBytes;
            const std::int32_t end = resume / kChunkInputBytes * kChunkGroups;
            // Output bytes from d on hold blank input already.
            const std::int32_t dirtyEnd = end < d ? end : d;
            if (dirtyEnd > j) std::memset(data + j, 0, static_cast<std::size_t>(dirtyEnd - j));
            j = end;
            d = resume;
            continue;
        }
        Step::Pack(data + d, data + j);
        d += Step::kInputBytes;
        j += Step::kInputBytes / kChunkInputBytes * kChunkGroups;
    }
}

}  // namespace

// Each path packs as many steps as its widest vectors take, then hands the
// rest to the next narrower steps; the step loops are compiled for their
// instruction sets so that the steps inline into them.
void PackThreeStepsPortable(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j) {
    PackSteps<PortableStep, FirstNonZeroPortable>(data, n, d, j);
}

#if INKBAND_HAS_SSSE3
INKBAND_TARGET_SSSE3 void PackThreeStepsSsse3(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j) {
    PackSteps<Ssse3Step, FirstNonZeroSse2>(data, n, d, j);
    PackSteps<PortableStep, FirstNonZeroSse2>(data, n, d, j);
}
#endif

#if INKBAND_HAS_AVX2
INKBAND_TARGET_AVX2 void PackThreeStepsAvx2(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j) {
    PackSteps<Avx2Step, FirstNonZeroAvx2>(data, n, d, j);
    PackThreeStepsSsse3(data, n, d, j);
}
#endif

void PackThreeLevel(const LineKernels& kernels, PlaneLine& line, std::int16_t pixelShift) {
    std::uint8_t* data = line.data;
    const std::int32_t leadingBytes = static_cast<std::int32_t>(line.left) >> pixelShift;
    ZeroBytes(data, leadingBytes);

    // Groups of five are counted from pixel 0 of the line, not from `left`.
    const std::int32_t rangeEnd = static_cast<std::int32_t>(line.right) - line.trim;
    const std::int32_t n = rangeEnd > 0 ? ((rangeEnd - 1) >> pixelShift) + 1 : 0;
    // Input bytes before the first inked one are zero, and so are the groups
    // made of them, already in place: packing starts at that byte's chunk.
    // A line without ink is all zero and packs to zero bytes where it lies.
    const std::int32_t firstInk = leadingBytes < n ? kernels.firstNonZero(data, leadingBytes, n - 1) : n;
    if (firstInk >= n) {
        const std::int32_t packedBytes = n - n / kChunkInputBytes;
        line.right = static_cast<std::int16_t>(packedBytes << pixelShift);
        line.left = line.right;
        line.trim = 0;
        return;
    }
    std::int32_t d = firstInk - firstInk % kChunkInputBytes;
    std::int32_t j = d / kChunkInputBytes * kChunkGroups;
    const std::int32_t firstGroups = j;
    kernels.packThreeSteps(data, n, d, j);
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
    const std::int32_t k = kernels.firstNonZero(data, firstGroups, j - 1);
    line.right = static_cast<std::int16_t>(j << pixelShift);
    line.left = static_cast<std::int16_t>(k << pixelShift);
    line.trim = 0;
}

}  // namespace inkband
