// The run coder 64 bytes at a time with AVX-512: no branch per run.
//
// A first pass marks, for the whole span, where every token of the code
// starts and which bytes are literal data, as if literals and repeats had no
// length limit. Under that model the rules become bit arithmetic:
//   - a run of three or more is a repeat and closes any literal;
//   - what lies between two such runs (a stretch) is singles and pairs; no
//     literal is open where a stretch starts, so its leading pairs are
//     repeats of two (found with one add whose carry runs through them), and
//     from its first single on the stretch is one literal.
// A token's control byte then follows from the distance to the next start,
// so a second pass codes each block with compresses and permutes: every
// start writes its control byte and its first byte, every other literal byte
// its byte, and nothing else is written.
//
// The model is exact while every token is at most 127 bytes long: a literal
// of up to 127 bytes takes every pair it meets (a pair joins at 125 bytes or
// fewer), and a repeat holds up to 128. The second pass checks the one token
// of each block that may be longer, its last, and hands a longer one to the
// plain coder: the start of a run of three or more leaves no literal open, so
// coding from a token start up to the next such run alone gives the bytes the
// whole span would.
#include <bit>
#include <cstring>

#include "raster/kernel_entries.h"
#include "raster/span_bits.h"

#if INKBAND_HAS_AVX512
#include <immintrin.h>

namespace inkband {
namespace {

constexpr std::int32_t kBlockSpanLimit = 16384;  // the widest plane line
constexpr std::int32_t kMaskWords = kBlockSpanLimit / 64 + 2;
constexpr std::int32_t kLongestModelToken = 127;
constexpr std::int32_t kLongestRun = 128;
constexpr std::uint8_t kLongestRepeat = 0x81;

struct TokenMasks {
    std::uint64_t start[kMaskWords];     // token starts, and a sentinel bit at the span's end
    std::uint64_t literal[kMaskWords];   // literal bytes
    std::uint64_t runStart[kMaskWords];  // starts of runs of three or more, and the sentinel
};

INKBAND_TARGET_AVX512 inline std::uint64_t LowBits(std::int32_t n) {
    return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n));
}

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

// Marks the span and says whether the blocks pay: not where tokens are long
// (noise, literal stretches, long runs), which the plain coder copies or
// skips in bulk; judged from the first 256 bytes, before the rest is marked.
INKBAND_TARGET_AVX512 inline bool MarkTokens(TokenMasks& masks, const std::uint8_t* source, std::int32_t count) {
    const std::int32_t words = (count + 63) / 64;
    constexpr std::int32_t kSampleWords = 4;
    constexpr int kBytesPerStartAtMost = 24;
    int sampledStarts = 0;
    std::uint64_t equal = EqualNextMask(source, 0, count);
    std::uint64_t equalBefore = 0, tripleBefore = 0, plainBefore = 0, pairBefore = 0, literalBefore = 0;
    unsigned char carry = 0;
    for (std::int32_t w = 0; w < words; ++w) {
        const std::uint64_t equalNext = EqualNextMask(source, (w + 1) * 64, count);
        const std::uint64_t inSpan = w + 1 < words ? ~std::uint64_t{0} : LowBits(count - w * 64);
        // Bytes k, k+1, k+2 equal; every byte of a run of three or more.
        const std::uint64_t triple = equal & ((equal >> 1) | (equalNext << 63));
        const std::uint64_t run = triple | (triple << 1) | (tripleBefore >> 63) | (triple << 2) | (tripleBefore >> 62);
        const std::uint64_t runStart = triple & ~((equal << 1) | (equalBefore >> 63));
        // Singles and pairs, the stretches they form, and the bytes of pairs.
        const std::uint64_t plain = ~run & inSpan;
        const std::uint64_t stretchStart = plain & ~((plain << 1) | (plainBefore >> 63));
        const std::uint64_t pairFirst = equal & plain;
        const std::uint64_t pairBytes = pairFirst | (pairFirst << 1) | (pairBefore >> 63);
        // The pairs that lead a stretch: adding each stretch's start clears the
        // chain of pair bytes it begins, the carry passing to the next word.
        unsigned long long sum;
        carry = _addcarry_u64(carry, pairBytes, stretchStart & pairBytes, &sum);
        const std::uint64_t leadingPairs = (sum ^ pairBytes) & pairBytes;
        const std::uint64_t literal = plain & ~leadingPairs;
        const std::uint64_t literalStart = literal & ~((literal << 1) | (literalBefore >> 63));
        masks.start[w] = runStart | (leadingPairs & equal) | literalStart;
        if (w < kSampleWords) {
            sampledStarts += std::popcount(masks.start[w]);
            const std::int32_t sampled = w + 1 < words ? (w + 1) * 64 : count;
            if ((w + 1 == kSampleWords || w + 1 == words) && sampledStarts * kBytesPerStartAtMost < sampled) return false;
        }
        masks.literal[w] = literal;
        masks.runStart[w] = runStart;
        equalBefore = equal;
        tripleBefore = triple;
        plainBefore = plain;
        pairBefore = pairFirst;
        literalBefore = literal;
        equal = equalNext;
    }
    masks.start[words] = 0;
    masks.runStart[words] = 0;
    masks.literal[words] = 0;
    masks.start[count >> 6] |= std::uint64_t{1} << (count & 63);
    masks.runStart[count >> 6] |= std::uint64_t{1} << (count & 63);
    return true;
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
// marks, `next` (under 256) the first token start at or past n.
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
    if (!MarkTokens(masks, source, count)) return PackRunsSse2(destination, limit, source, count);
    std::uint8_t* out = destination;
    std::int32_t pos = 0;
    while (pos < count) {
        const std::int32_t n = count - pos < 64 ? count - pos : 64;
        const std::uint64_t inBlock = LowBits(n);
        const std::uint64_t starts = BitsFrom(masks.start, pos) & inBlock;
        const std::uint64_t literal = BitsFrom(masks.literal, pos) & inBlock;
        const std::int32_t next = NextSetBit(masks.start, kMaskWords, pos + n);
        if (starts == 0) {
            // Inside a token begun in an earlier block: only literal bytes.
            out = CodeBlock(out, limit, source + pos, n, 0, literal, 0);
            pos += n;
            continue;
        }
        const std::int32_t last = pos + 63 - std::countl_zero(starts);
        if (next - last <= kLongestModelToken) {
            out = CodeBlock(out, limit, source + pos, n, starts, literal, next - pos);
            pos += n;
            continue;
        }
        // The block's last token is too long for the model: the tokens before
        // it here, then it by the plain coder.
        if (last > pos) {
            const std::uint64_t before = LowBits(last - pos);
            out = CodeBlock(out, limit, source + pos, last - pos, starts & before, literal & before, last - pos);
        }
        std::int32_t end = next;
        if (((literal >> (last - pos)) & 1) == 0) {
            const std::uint8_t v = source[last];
            std::int32_t length = next - last;
            if (length % kLongestRun != 1) {
                for (; length > kLongestRun; length -= kLongestRun) {
                    *out++ = kLongestRepeat;
                    *out++ = v;
                }
                *out++ = static_cast<std::uint8_t>((257 - length) & 0xFF);
                *out++ = v;
                pos = next;
                continue;
            }
            // One byte left over opens a literal that takes the stretch after it.
            end = NextSetBit(masks.runStart, kMaskWords, next);
        }
        out += PackRunsSse2(out, limit, source + last, end - last);
        pos = end;
    }
    return static_cast<std::int32_t>(out - destination);
}

}  // namespace inkband
#endif
