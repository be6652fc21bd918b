// The run coder from token marks with AVX2: the marks come from 32-byte
// compares (raster/token_masks.h), then the coder walks the token starts one
// by one. Each token costs the same few instructions whether it is a repeat
// or a literal: its control byte from the distance to the next start, and 16
// bytes copied whatever its length (a repeat keeps one of them, a literal up
// to 16 and copies the rest only when longer), so a dithered line's mix of
// short runs and short literals does not steer a branch per run.
#include <bit>
#include <cstring>

#include "raster/kernel_entries.h"
#include "raster/span_bits.h"
#include "raster/token_masks.h"

#if INKBAND_HAS_AVX2
#include <immintrin.h>

namespace inkband {
namespace {

constexpr std::int32_t kCopyBytes = 16;
// Each token costs the walk a few cycles more than the plain coder spends on
// a regular short token: lines denser than this (mostly pairs) go there.
constexpr int kFewestBytesPerToken = 3;

INKBAND_TARGET_AVX2 inline std::uint32_t EqualNext32(const std::uint8_t* at) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
}

// Bit k set when source[base + k] == source[base + k + 1], both in the span
// (of at least 33 bytes). The last word compares the span's last 65 bytes, or
// for a span of one word its first and last 33, and keeps the bits it lacks.
INKBAND_TARGET_AVX2 inline std::uint64_t EqualNextMask(const std::uint8_t* source, std::int32_t base,
                                                       std::int32_t count) {
    if (base >= count) return 0;
    if (base + 65 <= count) {
        return EqualNext32(source + base) | (std::uint64_t{EqualNext32(source + base + 32)} << 32);
    }
    if (count >= 65) {
        const std::int32_t end = count - 65;
        const std::uint64_t equal = EqualNext32(source + end) | (std::uint64_t{EqualNext32(source + end + 32)} << 32);
        const std::int32_t shift = base - end;  // 1..64
        return shift >= 64 ? 0 : equal >> shift;
    }
    const std::int32_t end = count - 33;  // base is 0 here
    return EqualNext32(source) | (std::uint64_t{EqualNext32(source + end)} << end);
}

}  // namespace

INKBAND_TARGET_AVX2 std::int32_t PackRunsAvx2(std::uint8_t* destination, const std::uint8_t* limit,
                                              const std::uint8_t* source, std::int32_t count) {
    TokenMasks masks;
    if (count <= kShortestBlockSpan || count > kBlockSpanLimit ||
        !MarkTokens(masks, count, kFewestBytesPerToken, [source, count](std::int32_t base) { return EqualNextMask(source, base, count); })) {
        return PackRunsSse2(destination, limit, source, count);
    }
    CutLongTokens(masks, source, count);
    std::uint8_t* out = destination;
    const bool room = limit != nullptr;
    std::int32_t at = 0;  // the token being coded; 0 always starts one
    std::int32_t word = 0;
    std::uint64_t later = masks.start[0] & ~std::uint64_t{1};  // the starts after it in `word`
    for (;;) {
        while (later == 0) later = masks.start[++word];
        const std::int32_t next = (word << 6) | std::countr_zero(later);
        later &= later - 1;
        const std::int32_t length = next - at;
        // A literal's control byte is its length - 1, a repeat's 1 - its
        // length; a repeat keeps one byte.
        const std::int32_t literal = static_cast<std::int32_t>((masks.literal[at >> 6] >> (at & 63)) & 1);
        const std::int32_t copied = 1 + (length - 1) * literal;
        const std::int32_t control = (literal << 1) * (length - 1) + 1 - length;
        *out = static_cast<std::uint8_t>(control & 0xFF);
        if (room && at + kCopyBytes <= count && limit - out > kCopyBytes) [[likely]] {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at)));
            if (copied > kCopyBytes) [[unlikely]] {
                // The rest of a long literal in 16-byte pieces, the last one
                // reaching into the span and the room past the code, when both
                // have it: a dithered photo's literals run long, and a call to
                // the C library per literal costs more than the copy (most on
                // Windows, whose runtime copies small blocks slowly).
                const std::int32_t rest = copied - kCopyBytes;
                const std::int32_t pieces = (rest + kCopyBytes - 1) & ~(kCopyBytes - 1);
                std::uint8_t* to = out + 1 + kCopyBytes;
                const std::uint8_t* from = source + at + kCopyBytes;
                if (at + kCopyBytes + pieces <= count && limit - to >= pieces) {
                    for (std::int32_t k = 0; k < rest; k += kCopyBytes) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
                    }
                } else {
                    std::memcpy(to, from, static_cast<std::size_t>(rest));
                }
            }
        } else {
            std::memcpy(out + 1, source + at, static_cast<std::size_t>(copied));
        }
        out += 1 + copied;
        at = next;
        if (at >= count) break;
    }
    return static_cast<std::int32_t>(out - destination);
}

}  // namespace inkband
#endif
