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
// fewer), and a repeat holds up to 128. The few longer tokens (long runs,
// long literals) are then cut by the rules themselves, walked a run at a time
// only near each cut, so that a coder can take every token from the marks.
//
// Only the block coders' files include this; the compares that feed the
// marks are theirs, everything else is word arithmetic.
#pragma once

#include <bit>
#include <cstdint>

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
// first 256 bytes, before the rest is marked. `equalNext(base)` gives bit k
// set when source[base + k] == source[base + k + 1], both inside the span,
// and 0 at or past its end.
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

namespace token_bits {

INKBAND_ALWAYS_INLINE bool Test(const std::uint64_t* bits, std::int32_t k) { return ((bits[k >> 6] >> (k & 63)) & 1) != 0; }
INKBAND_ALWAYS_INLINE void Set(std::uint64_t* bits, std::int32_t k) { bits[k >> 6] |= std::uint64_t{1} << (k & 63); }
INKBAND_ALWAYS_INLINE void Clear(std::uint64_t* bits, std::int32_t k) { bits[k >> 6] &= ~(std::uint64_t{1} << (k & 63)); }

// Sets (or clears) bits [from, to).
INKBAND_ALWAYS_INLINE void Fill(std::uint64_t* bits, std::int32_t from, std::int32_t to, bool value) {
    while (from < to) {
        const std::int32_t wordEnd = (from | 63) + 1;
        const std::int32_t end = wordEnd < to ? wordEnd : to;
        const std::uint64_t span = LowBits(end - from) << (from & 63);
        bits[from >> 6] = value ? bits[from >> 6] | span : bits[from >> 6] & ~span;
        from = end;
    }
}

// Last set bit before `before`; bit 0 of word 0 is set.
INKBAND_ALWAYS_INLINE std::int32_t PreviousSetBit(const std::uint64_t* bits, std::int32_t before) {
    std::int32_t w = (before - 1) >> 6;
    std::uint64_t x = bits[w] & LowBits(((before - 1) & 63) + 1);
    while (x == 0) x = bits[--w];
    return w * 64 + 63 - std::countl_zero(x);
}

}  // namespace token_bits

// The literal opened at `from`, running through singles and pairs to `end`
// (the next run of three or more, or the span's end), cut as the coder's
// rules cut it: a pair joins while the literal holds 125 bytes or fewer and
// otherwise opens a new literal, a literal closes at 128, and with none open
// a pair is a repeat and a single opens the next literal. Marks the tokens
// this makes; the marks hold the literal as one, all its bytes literal.
INKBAND_ALWAYS_INLINE void CutLongLiteral(TokenMasks& masks, const std::uint8_t* source, std::int32_t from,
                                          std::int32_t end) {
    std::int32_t pos = from;
    std::int32_t held = 0;
    bool open = true;
    while (pos < end) {
        const bool pair = pos + 1 < end && source[pos] == source[pos + 1];
        if (!open) {
            token_bits::Set(masks.start, pos);
            if (pair) {
                token_bits::Clear(masks.literal, pos);
                token_bits::Clear(masks.literal, pos + 1);
                pos += 2;
            } else {
                open = true;
                held = 0;
            }
            continue;
        }
        if (held < kBulkLiteralBytes) {
            // Every run joins until the literal holds 125 bytes; a pair cut
            // there joins whole (no three bytes are equal here, so an equal
            // neighbour after the cut is a pair's second byte).
            std::int32_t take = end - pos < kBulkLiteralBytes - held ? end - pos : kBulkLiteralBytes - held;
            if (pos + take < end && source[pos + take - 1] == source[pos + take]) ++take;
            pos += take;
            held += take;
            continue;
        }
        if (pair) {
            if (held > kPairJoinsAtMost) {
                token_bits::Set(masks.start, pos);
                held = 0;
            }
            held += 2;
            pos += 2;
        } else {
            ++held;
            ++pos;
            if (held == kLongestRun) open = false;
        }
    }
}

// Cuts every token of the marks longer than 127 bytes as the rules do, so
// that no token is longer than 128: a run at every 128 bytes, with one byte
// left over opening a literal that takes the stretch after the run (its
// pairs join it), and long literals as above.
INKBAND_ALWAYS_INLINE void CutLongTokens(TokenMasks& masks, const std::uint8_t* source, std::int32_t count) {
    const std::int32_t words = (count + 63) / 64;
    // A token of 128 bytes or more leaves a whole word without a start.
    for (std::int32_t w = 1; w < words; ++w) {
        if (masks.start[w] != 0) continue;
        const std::int32_t at = token_bits::PreviousSetBit(masks.start, w * 64);
        const std::int32_t next = NextSetBit(masks.start, kTokenMaskWords, (w + 1) * 64);
        if (next - at <= kLongestModelToken) continue;
        std::int32_t done = next;
        if (token_bits::Test(masks.literal, at)) {
            CutLongLiteral(masks, source, at, next);
        } else {
            std::int32_t cut = at + kLongestRun;
            for (; cut < next; cut += kLongestRun) token_bits::Set(masks.start, cut);
            if ((next - at) % kLongestRun == 1) {
                const std::int32_t leftover = next - 1;
                done = NextSetBit(masks.runStart, kTokenMaskWords, next);
                token_bits::Fill(masks.start, next, done, false);
                token_bits::Fill(masks.literal, leftover, done, true);
                if (done - leftover > kLongestModelToken) CutLongLiteral(masks, source, leftover, done);
            }
        }
        w = (done >> 6) - 1;
        if (w < 0) w = 0;
    }
}

}  // namespace inkband
#endif
