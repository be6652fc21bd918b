// The run coder 64 bytes at a time with AVX-512: no branch per run.
//
// The span is marked first (raster/token_masks.h). A token's control byte
// then follows from the distance to the next start, so each block is coded
// with compresses and permutes: every start writes its control byte and its
// first byte, every other literal byte its byte, and nothing else is
// written.
#include <bit>
#include <cstring>

#include "raster/kernel_entries.h"
#include "raster/span_bits.h"
#include "raster/token_masks.h"

#if INKBAND_HAS_AVX512
#include <immintrin.h>

namespace inkband {
namespace {

// Bit k set when source[base + k] == source[base + k + 1], both in the span.
INKBAND_TARGET_AVX512 inline std::uint64_t EqualNextMask(const std::uint8_t* source, std::int32_t base,
                                                         std::int32_t count) {
    if (base >= count) return 0;
    if (base + 65 <= count) {
        return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(source + base), _mm512_loadu_si512(source + base + 1));
    }
    const std::int32_t left = count - base;  // 1..64
    const __m512i a = _mm512_maskz_loadu_epi8(LowBits(left), source + base);
    const __m512i b = _mm512_maskz_loadu_epi8(LowBits(left - 1), source + base + 1);
    return _mm512_cmpeq_epi8_mask(a, b) & LowBits(left - 1);
}

INKBAND_TARGET_AVX512 inline std::uint8_t* StoreBytes(std::uint8_t* out, const std::uint8_t* limit, __m512i bytes,
                                                      std::int32_t n) {
    if (limit != nullptr && limit - out >= 64) {
        _mm512_storeu_si512(out, bytes);
    } else {
        _mm512_mask_storeu_epi8(out, LowBits(n), bytes);
    }
    return out + n;
}

// Codes bytes 0..n-1 of `source` (n <= 64): `starts` and `literal` are their
// marks, `next` (under 256: no token is longer than 128) the first token
// start at or past n.
INKBAND_TARGET_AVX512 inline std::uint8_t* CodeBlock(std::uint8_t* out, const std::uint8_t* limit,
                                                     const std::uint8_t* source, std::int32_t n,
                                                     std::uint64_t starts, std::uint64_t literal, std::int32_t next) {
    alignas(64) static constexpr std::uint8_t kLanes[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    // (control, byte) of lanes 0..31, then of lanes 32..63: index 64 + k is byte k.
    alignas(64) static constexpr std::uint8_t kPairsLow[64] = {
        0,  64, 1,  65, 2,  66, 3,  67, 4,  68, 5,  69, 6,  70, 7,  71, 8,  72, 9,  73, 10, 74,
        11, 75, 12, 76, 13, 77, 14, 78, 15, 79, 16, 80, 17, 81, 18, 82, 19, 83, 20, 84, 21, 85,
        22, 86, 23, 87, 24, 88, 25, 89, 26, 90, 27, 91, 28, 92, 29, 93, 30, 94, 31, 95};
    alignas(64) static constexpr std::uint8_t kPairsHigh[64] = {
        32, 96,  33, 97,  34, 98,  35, 99,  36, 100, 37, 101, 38, 102, 39, 103, 40, 104, 41, 105, 42, 106,
        43, 107, 44, 108, 45, 109, 46, 110, 47, 111, 48, 112, 49, 113, 50, 114, 51, 115, 52, 116, 53, 117,
        54, 118, 55, 119, 56, 120, 57, 121, 58, 122, 59, 123, 60, 124, 61, 125, 62, 126, 63, 127};
    const __m512i lanes = _mm512_load_si512(kLanes);
    const __m512i data = _mm512_maskz_loadu_epi8(LowBits(n), source);
    // Each start's next start: the list of starts moved down by one, the
    // start past the block behind it, spread back onto the starts. Merging
    // into a fresh zero spares the wait for the register's old value.
    const __m512i following = _mm512_mask_compress_epi8(_mm512_set1_epi8(static_cast<char>(next)),
                                                        starts & (starts - 1), lanes);
    const __m512i nextStart = _mm512_mask_expand_epi8(_mm512_setzero_si512(), starts, following);
    const __m512i one = _mm512_set1_epi8(1);
    // A literal's control byte is its length - 1, a repeat's 1 - its length.
    const __m512i literalControl = _mm512_sub_epi8(_mm512_sub_epi8(nextStart, lanes), one);
    const __m512i repeatControl = _mm512_sub_epi8(_mm512_add_epi8(lanes, one), nextStart);
    const __m512i control = _mm512_mask_blend_epi8(literal, repeatControl, literalControl);
    const __m512i low = _mm512_permutex2var_epi8(control, _mm512_load_si512(kPairsLow), data);
    const __m512i high = _mm512_permutex2var_epi8(control, _mm512_load_si512(kPairsHigh), data);
    const std::uint64_t kept = starts | literal;
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    const std::uint64_t keepLow = _pdep_u64(starts, kEven) | _pdep_u64(kept, ~kEven);
    const std::uint64_t keepHigh = _pdep_u64(starts >> 32, kEven) | _pdep_u64(kept >> 32, ~kEven);
    out = StoreBytes(out, limit, _mm512_maskz_compress_epi8(keepLow, low), std::popcount(keepLow));
    return StoreBytes(out, limit, _mm512_maskz_compress_epi8(keepHigh, high), std::popcount(keepHigh));
}

}  // namespace

INKBAND_TARGET_AVX512 std::int32_t PackRunsAvx512(std::uint8_t* destination, const std::uint8_t* limit,
                                                  const std::uint8_t* source, std::int32_t count) {
    if (count > kBlockSpanLimit) return PackRunsSse2(destination, limit, source, count);
    TokenMasks masks;
    if (count < kShortestBlockSpan ||
        !MarkTokens(masks, count, 0, [source, count](std::int32_t base) { return EqualNextMask(source, base, count); })) {
        return PackRunsSse2(destination, limit, source, count);
    }
    CutLongTokens(masks, source, count);
    std::uint8_t* out = destination;
    std::int32_t pos = 0;
    while (pos < count) {
        const std::int32_t n = count - pos < 64 ? count - pos : 64;
        const std::uint64_t inBlock = LowBits(n);
        const std::uint64_t starts = BitsFrom(masks.start, pos) & inBlock;
        const std::uint64_t literal = BitsFrom(masks.literal, pos) & inBlock;
        const std::int32_t next = NextSetBit(masks.start, kTokenMaskWords, pos + n);
        if ((starts | literal) == 0) {
            // Inside a long run begun before: nothing to write up to the block
            // of the next start.
            if (next >= count) break;
            pos = next & ~63;
            continue;
        }
        if (starts == 0 && literal == inBlock) {
            // Wholly inside a long literal: the bytes as they are.
            out = StoreBytes(out, limit, _mm512_maskz_loadu_epi8(inBlock, source + pos), n);
            pos += 64;
            continue;
        }
        // A block without a start lies inside a literal begun before it:
        // only its literal bytes are written.
        out = CodeBlock(out, limit, source + pos, n, starts, literal, starts == 0 ? 0 : next - pos);
        pos += 64;
    }
    return static_cast<std::int32_t>(out - destination);
}

}  // namespace inkband
#endif
