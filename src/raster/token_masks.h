// The token marks of the block run coders: for a whole span, where every
// token of the code starts and which bytes are literal data, as if literals
// and repeats had no length limit. Under that model the rules become bit
// arithmetic:
//   - a run of three or more is a repeat and closes any literal;
//   - what lies between two such runs (a stretch) is singles and pairs; no
//     literal is open where a stretch starts, so its leading pairs are
//     repeats of two (found with one add whose carry runs through them), and
//     from its first single on the stretch is one literal.
// The model is exact while every token is at most 127 bytes long: a literal
// of up to 127 bytes takes every pair it meets (a pair joins at 125 bytes or
// fewer), and a repeat holds up to 128. A coder checks each token it takes
// from the marks and hands a longer one to the plain coder: the start of a
// run of three or more leaves no literal open, so coding from a token start
// up to the next such run alone gives the bytes the whole span would.
//
// Only the block coders' files include this; the compares that feed the
// marks are theirs, everything else is word arithmetic.
#pragma once

#include <bit>
#include <cstdint>

#include "raster/kernel_entries.h"
#include "raster/run_length.h"
#include "raster/span_bits.h"
#include "raster/vector_support.h"

#if INKBAND_HAS_SSE2
#include <immintrin.h>

namespace inkband {

constexpr std::int32_t kBlockSpanLimit = 16384;  // the widest plane line
constexpr std::int32_t kTokenMaskWords = kBlockSpanLimit / 64 + 2;
constexpr std::int32_t kLongestModelToken = 127;
constexpr std::int32_t kShortestBlockSpan = 32;  // shorter spans: the plain coder is as fast

struct TokenMasks {
    std::uint64_t start[kTokenMaskWords];     // token starts, and a sentinel bit at the span's end
    std::uint64_t literal[kTokenMaskWords];   // literal bytes
    std::uint64_t runStart[kTokenMaskWords];  // starts of runs of three or more, and the sentinel
};

// The lowest n bits, n from 0 to 64.
INKBAND_ALWAYS_INLINE std::uint64_t LowBits(std::int32_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Marks the span and says whether the marks pay: not where tokens are long
// (noise, literal stretches, long runs), which the plain coder copies or
// skips in bulk, nor, for a coder that pays per token, where they are fewer
// than `fewestBytesPerStart` bytes apart on average (all pairs: the plain
// coder walks such regular lines without a wrong guess). Judged from the
// first 256 bytes, before the rest is marked. `equalNext(base)` gives bit k set when source[base + k] ==
// source[base + k + 1], both inside the span, and 0 at or past its end.
template <typename EqualNext>
INKBAND_ALWAYS_INLINE bool MarkTokens(TokenMasks& masks, std::int32_t count, int fewestBytesPerStart,
                                      EqualNext equalNext) {
    const std::int32_t words = (count + 63) / 64;
    constexpr std::int32_t kSampleWords = 4;
    constexpr int kBytesPerStartAtMost = 24;
    int sampledStarts = 0;
    std::uint64_t equal = equalNext(0);
    std::uint64_t equalBefore = 0, tripleBefore = 0, plainBefore = 0, pairBefore = 0, literalBefore = 0;
    unsigned char carry = 0;
    for (std::int32_t w = 0; w < words; ++w) {
        const std::uint64_t equalAfter = equalNext((w + 1) * 64);
        const std::uint64_t inSpan = w + 1 < words ? ~std::uint64_t{0} : LowBits(count - w * 64);
        // Bytes k, k+1, k+2 equal; every byte of a run of three or more.
        const std::uint64_t triple = equal & ((equal >> 1) | (equalAfter << 63));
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
            if ((w + 1 == kSampleWords || w + 1 == words) &&
                (sampledStarts * kBytesPerStartAtMost < sampled || sampledStarts * fewestBytesPerStart > sampled)) {
                return false;
            }
        }
        masks.literal[w] = literal;
        masks.runStart[w] = runStart;
        equalBefore = equal;
        tripleBefore = triple;
        plainBefore = plain;
        pairBefore = pairFirst;
        literalBefore = literal;
        equal = equalAfter;
    }
    masks.start[words] = 0;
    masks.runStart[words] = 0;
    masks.literal[words] = 0;
    masks.start[count >> 6] |= std::uint64_t{1} << (count & 63);
    masks.runStart[count >> 6] |= std::uint64_t{1} << (count & 63);
    return true;
}

// Codes the token at `at`, too long for the model, that runs to the next
// start `next`, and returns where coding goes on. A long repeat is cut at 128;
// when one byte is left over it opens a literal, which takes the stretch
// after the run: the plain coder codes up to the next run of three or more.
// A long literal always ends at such a run.
INKBAND_ALWAYS_INLINE std::int32_t CodeLongToken(std::uint8_t*& out, const std::uint8_t* limit,
                                                 const std::uint8_t* source, const TokenMasks& masks,
                                                 std::int32_t at, std::int32_t next) {
    std::int32_t end = next;
    if (((masks.literal[at >> 6] >> (at & 63)) & 1) == 0) {
        const std::uint8_t v = source[at];
        std::int32_t length = next - at;
        if (length % kLongestRun != 1) {
            for (; length > kLongestRun; length -= kLongestRun) {
                *out++ = kLongestRepeat;
                *out++ = v;
            }
            *out++ = static_cast<std::uint8_t>((257 - length) & 0xFF);
            *out++ = v;
            return next;
        }
        end = NextSetBit(masks.runStart, kTokenMaskWords, next);
    }
    out += PackRunsSse2(out, limit, source + at, end - at);
    return end;
}

}  // namespace inkband
#endif
