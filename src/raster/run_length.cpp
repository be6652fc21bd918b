#include "raster/run_length.h"

#include <bit>
#include <cstring>

#include "raster/kernel_entries.h"
#include "raster/span_bits.h"

namespace inkband {
namespace {

constexpr std::uint8_t kFullLiteral = 0x7F;     // 128 bytes
constexpr std::uint8_t kLastPairJoins = kPairJoinsAtMost - 1;  // the control byte of that literal

// How runs are found, per instruction set. Each scanner reads only bytes
// inside the span it is given.
//   RunLength: length of the run of bytes equal to source[0], at most `available`.
//   NextTripleStart: first t >= from with source[t] == source[t+1] == source[t+2]
//   and t + 2 < count, or count when there is none. Such a t always starts a
//   maximal run (the byte before it differs, or it would be found first), so
//   everything between `from` and t is runs of one or two bytes.

struct PortableScan {
    static std::uint64_t Load(const std::uint8_t* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }

    static std::int32_t RunLength(const std::uint8_t* source, std::int32_t available) {
        const std::uint8_t v = source[0];
        std::int32_t n = 1;
        if constexpr (std::endian::native == std::endian::little) {
            if (available >= 9 && source[1] == v) {
                const std::uint64_t pattern = 0x0101010101010101ull * v;
                while (n + 8 <= available) {
                    // The lowest set byte of the difference is the first mismatch.
                    if (const std::uint64_t diff = Load(source + n) ^ pattern; diff != 0) {
                        return n + (std::countr_zero(diff) >> 3);
                    }
                    n += 8;
                }
            }
        }
        while (n < available && source[n] == v) ++n;
        return n;
    }

    static std::int32_t NextTripleStart(const std::uint8_t* source, std::int32_t from, std::int32_t count) {
        std::int32_t t = from;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t kOnes = 0x0101010101010101ull;
            constexpr std::uint64_t kHighs = 0x8080808080808080ull;
            while (t + 10 <= count) {
                const std::uint64_t a = Load(source + t), b = Load(source + t + 1), c = Load(source + t + 2);
                // Byte k of d is zero exactly where a triple starts at t + k; the
                // lowest flagged byte is exact (borrows only run upwards).
                const std::uint64_t d = (a ^ b) | (b ^ c);
                if (const std::uint64_t zero = (d - kOnes) & ~d & kHighs; zero != 0) {
                    return t + (std::countr_zero(zero) >> 3);
                }
                t += 8;
            }
        }
        for (; t + 2 < count; ++t) {
            if (source[t] == source[t + 1] && source[t + 1] == source[t + 2]) return t;
        }
        return count;
    }
};

#if INKBAND_HAS_SSE2
struct Sse2Scan {
    static __m128i Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

    // Bit k set when at[k] == at[k + 1], for k = 0..15; reads 17 bytes.
    static std::uint32_t EqualMask16(const std::uint8_t* at) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(at), Load(at + 1))));
    }

    // The same for k = 0..63; reads 65 bytes.
    static std::uint64_t EqualMask64(const std::uint8_t* at) {
        std::uint64_t mask = 0;
        for (int q = 0; q < 64; q += 16) mask |= std::uint64_t{EqualMask16(at + q)} << q;
        return mask;
    }

    // Runs are mostly short: eight bytes at a time in an integer beat a
    // vector compare there.
    static std::int32_t RunLength(const std::uint8_t* source, std::int32_t available) {
        return PortableScan::RunLength(source, available);
    }

    static std::int32_t NextTripleStart(const std::uint8_t* source, std::int32_t from, std::int32_t count) {
        // Runs of three or more often follow each other: the run at `from` first.
        if (from + 2 < count && source[from] == source[from + 1] && source[from] == source[from + 2]) return from;
        std::int32_t t = from;
        while (t + 18 <= count) {
            const __m128i a = Load(source + t), b = Load(source + t + 1), c = Load(source + t + 2);
            const int starts = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
            if (starts != 0) return t + std::countr_zero(static_cast<unsigned>(starts));
            t += 16;
        }
        for (; t + 2 < count; ++t) {
            if (source[t] == source[t + 1] && source[t + 1] == source[t + 2]) return t;
        }
        return count;
    }
};
#endif


// Writes a repeat of n (2..128) copies of v.
INKBAND_ALWAYS_INLINE std::uint8_t* WriteRepeat(std::uint8_t* out, std::int32_t n, std::uint8_t v) {
    out[0] = static_cast<std::uint8_t>((257 - n) & 0xFF);
    out[1] = v;
    return out + 2;
}

// Copies n >= 1 bytes in a few fixed-size moves that overlap, instead of a
// call: literal stretches are short. Touches nothing outside the n bytes.
INKBAND_ALWAYS_INLINE void CopyStretch(std::uint8_t* out, const std::uint8_t* source, std::int32_t n) {
    if (n >= 16) {
        for (std::int32_t k = 0; k + 16 < n; k += 16) std::memcpy(out + k, source + k, 16);
        std::memcpy(out + n - 16, source + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, source, 8);
        std::memcpy(out + n - 8, source + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, source, 4);
        std::memcpy(out + n - 4, source + n - 4, 4);
    } else {
        out[0] = source[0];
        out[n >> 1] = source[n >> 1];
        out[n - 1] = source[n - 1];
    }
}

#if INKBAND_HAS_SSE2
// Copies n >= 0 bytes without branching on n below 16: whole 16-byte blocks,
// the last one reaching up to 15 bytes past the n into the destination's
// free room. Nothing is read from the destination: a load there would wait
// for the small stores just made before it. Needs the source and destination
// bytes up to n rounded down to 16, plus 16.
INKBAND_ALWAYS_INLINE void CopyStretchOver(std::uint8_t* out, const std::uint8_t* source, std::int32_t n) {
    std::int32_t k = 0;
    do {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k)));
        k += 16;
    } while (k < n);
}

// Where equal bytes meet, over a whole span, as bits: bit k of `equal` is set
// when source[k] == source[k + 1], bit k of `triple` when a run of three or
// more covers k, k + 1 and k + 2. Walking these with bit scans finds the runs
// of a stretch without touching its bytes again.
constexpr std::int32_t kMaskedSpanLimit = 16384;  // the widest plane line
constexpr std::int32_t kMaskWords = kMaskedSpanLimit / 64 + 1;

struct SpanMasks {
    std::uint64_t equal[kMaskWords + 1];
    std::uint64_t triple[kMaskWords + 1];
    std::int32_t words;
};

// Marks the span and says whether walking the marks pays: not for a span
// made mostly of runs of three or more, which the plain walk codes as fast,
// judged from its first 256 bytes before the rest is marked.
template <typename Scan>
INKBAND_ALWAYS_INLINE bool MarkEqualBytes(SpanMasks& masks, const std::uint8_t* source, std::int32_t count) {
    const std::int32_t words = (count + 63) / 64;
    constexpr std::int32_t kSampleWords = 4;
    std::int32_t w = 0;
    std::int32_t sampled = 0;
    std::int32_t inRuns = 0;
    for (; w * 64 + 65 <= count; ++w) {
        masks.equal[w] = Scan::EqualMask64(source + w * 64);
        if (w < kSampleWords) {
            inRuns += std::popcount(masks.equal[w] & (masks.equal[w] >> 1));
            sampled += 64;
            if (w + 1 == kSampleWords && 2 * inRuns >= sampled) return false;
        }
    }
    if (w < words) {
        // The last word: blocks of 16 while 17 bytes are there, then bytes.
        std::uint64_t bits = 0;
        std::int32_t k = w * 64;
        for (; k + 17 <= count; k += 16) bits |= std::uint64_t{Sse2Scan::EqualMask16(source + k)} << (k & 63);
        for (; k + 1 < count; ++k) bits |= std::uint64_t{source[k] == source[k + 1]} << (k & 63);
        masks.equal[w] = bits;
    }
    masks.equal[words] = 0;
    for (w = 0; w < words; ++w) {
        masks.triple[w] = masks.equal[w] & ((masks.equal[w] >> 1) | (masks.equal[w + 1] << 63));
    }
    masks.triple[words] = 0;
    masks.words = words;
    return true;
}

// First clear bit at or after `from`; the word past the span is clear.
INKBAND_ALWAYS_INLINE std::int32_t NextClearBit(const std::uint64_t* bits, std::int32_t from) {
    std::int32_t w = from >> 6;
    const std::uint64_t x = ~bits[w] >> (from & 63);
    if (x != 0) return from + std::countr_zero(x);
    while (bits[++w] == ~std::uint64_t{0}) {
    }
    return w * 64 + std::countr_zero(~bits[w]);
}

// How many pairs follow each other from bit 0 of `equal` bits: every other
// bit, as no three bytes before a triple are equal.
INKBAND_ALWAYS_INLINE std::int32_t LeadingPairs(std::uint64_t equal) {
    return std::countr_zero(~(equal | 0xAAAAAAAAAAAAAAAAull)) >> 1;
}
#endif

// The rules one maximal run at a time: the fastest way for spans of a few
// bytes, where finding runs in blocks does not pay.
constexpr std::int32_t kShortSpan = 32;

INKBAND_ALWAYS_INLINE std::int32_t PackShortSpan(std::uint8_t* destination, const std::uint8_t* source,
                                                 std::int32_t count) {
    std::uint8_t* out = destination;
    std::uint8_t* literal = nullptr;  // control byte of the open literal
    std::int32_t i = 0;
    while (i < count) {
        const std::uint8_t v = source[i];
        std::int32_t n = 1;
        while (i + n < count && source[i + n] == v) ++n;
        i += n;
        if (literal != nullptr) {
            if (n == 1) {
                ++*literal;
                *out++ = v;
                if (*literal == kFullLiteral) literal = nullptr;
                continue;
            }
            if (n == 2) {
                if (*literal <= kLastPairJoins) {
                    *literal = static_cast<std::uint8_t>(*literal + 2);
                } else {
                    literal = out;
                    *out++ = 0x01;
                }
                *out++ = v;
                *out++ = v;
                continue;
            }
            literal = nullptr;
        }
        // Spans this short hold no run longer than 128.
        if (n >= 2) {
            out = WriteRepeat(out, n, v);
        } else {
            literal = out;
            *out++ = 0x00;
            *out++ = v;
        }
    }
    return static_cast<std::int32_t>(out - destination);
}

// The coder walks the span from one run of three or more to the next. What
// lies between two such runs is runs of one or two bytes, and while a literal
// holds 125 bytes or fewer every one of them joins it as it stands; so such a
// stretch is copied in bulk, and only the runs that start it with no literal
// open, or that meet a literal near 128 bytes, go through the rules one at a
// time.
//
// kWithRoom: the destination has free room up to `limit`, so short stretches
// are copied in whole 16-byte blocks that may spill into it
// (CopyStretchOver) whenever that room and 16 source bytes are there.
template <typename Scan, bool kWithRoom>
INKBAND_ALWAYS_INLINE std::int32_t PackRunsWith(std::uint8_t* destination, [[maybe_unused]] const std::uint8_t* limit,
                                                const std::uint8_t* source, std::int32_t count) {
    std::uint8_t* out = destination;
    std::uint8_t* literal = nullptr;  // control byte of the open literal
    std::int32_t held = 0;            // bytes in the open literal
    std::int32_t i = 0;
#if INKBAND_HAS_SSE2
    SpanMasks masks;
    masks.words = 0;
    bool masked = false;
    if constexpr (kWithRoom) {
        // Worth it only for a span long enough to hold a few stretches.
        masked = count >= 128 && count <= kMaskedSpanLimit && MarkEqualBytes<Scan>(masks, source, count);
    }
#endif
    while (i < count) {
#if INKBAND_HAS_SSE2
        if constexpr (kWithRoom) {
            // The usual stretch with no literal open: a pair or two as
            // repeats, the rest one literal, then the run of three or more;
            // written without branching on the shape of the stretch.
            if (masked && literal == nullptr) {
                const std::int32_t triple = NextSetBit(masks.triple, masks.words, i);
                const std::int32_t stretch = triple - i;
                if (stretch == 0 && triple < count) {
                    // Runs of three or more one after the other.
                    const std::int32_t n = NextClearBit(masks.equal, triple) - triple + 1;
                    if (n <= kLongestRun) {
                        out = WriteRepeat(out, n, source[triple]);
                        i = triple + n;
                        continue;
                    }
                }
                std::int32_t pairs = LeadingPairs(BitsFrom(masks.equal, i));
                if (pairs > stretch / 2) pairs = stretch / 2;
                if (triple + 16 <= count && pairs <= 2 && stretch - 2 * pairs <= kBulkLiteralBytes &&
                    limit - out >= stretch + 32) {
                    // Four bytes FF v FF w: the bytes of pairs not there are
                    // overwritten below, or left in the free room.
                    const std::uint32_t repeats =
                        0x00FF00FFu | std::uint32_t{source[i]} << 8 | std::uint32_t{source[i + 2]} << 24;
                    std::memcpy(out, &repeats, 4);
                    out += 2 * pairs;
                    i += 2 * pairs;
                    // The literal; with none, the run's repeat overwrites its control byte.
                    const std::int32_t single = triple - i;
                    *out = static_cast<std::uint8_t>(single - 1);
                    CopyStretchOver(out + 1, source + i, single);
                    out += single + (single > 0 ? 1 : 0);
                    const std::int32_t n = NextClearBit(masks.equal, triple) - triple + 1;
                    if (n <= kLongestRun) {
                        out = WriteRepeat(out, n, source[triple]);
                        i = triple + n;
                        continue;
                    }
                    i = triple;  // a long run: the general code below cuts it
                }
            }
        }
#endif
        std::int32_t triple = count;
#if INKBAND_HAS_SSE2
        if (masked) {
            const std::int32_t next = NextSetBit(masks.triple, masks.words, i);
            triple = next < count ? next : count;
        } else
#endif
            if (i + 2 < count) {
            triple = Scan::NextTripleStart(source, i, count);
        }

        while (i < triple) {
            if (literal == nullptr) {
                if (i + 1 < triple && source[i] == source[i + 1]) {
                    // A pair with no literal open is a repeat.
                    out = WriteRepeat(out, 2, source[i]);
                    i += 2;
                    continue;
                }
                // A single opens a literal.
                literal = out++;
                held = 0;
            }
            if (held < kBulkLiteralBytes) {
                std::int32_t take = triple - i < kBulkLiteralBytes - held ? triple - i : kBulkLiteralBytes - held;
                // A pair cut in half joins whole: it starts with the literal at
                // 124 bytes or fewer, so the literal ends at 126 or fewer.
                if (i + take < triple && source[i + take - 1] == source[i + take]) ++take;
                CopyStretch(out, source + i, take);
                out += take;
                held += take;
                *literal = static_cast<std::uint8_t>(held - 1);
                i += take;
                continue;
            }
            // The literal holds 125 to 127 bytes: one run by the rules.
            const std::uint8_t v = source[i];
            if (i + 1 < triple && source[i + 1] == v) {
                if (held <= kPairJoinsAtMost) {
                    held += 2;
                    *literal = static_cast<std::uint8_t>(held - 1);
                } else {
                    // A pair never fills a literal to 128: it opens a new one.
                    literal = out++;
                    held = 2;
                    *literal = 0x01;
                }
                *out++ = v;
                *out++ = v;
                i += 2;
            } else {
                *out++ = v;
                *literal = static_cast<std::uint8_t>(held);
                if (++held == kFullLiteral + 1) literal = nullptr;
                ++i;
            }
        }
        if (i == count) break;

        // The run of three or more at i closes any literal.
        const std::uint8_t v = source[i];
        std::int32_t n;
#if INKBAND_HAS_SSE2
        if (masked) {
            n = NextClearBit(masks.equal, i) - i + 1;
        } else
#endif
        {
            n = Scan::RunLength(source + i, count - i);
        }
        i += n;
        literal = nullptr;
        while (n > kLongestRun) {
            *out++ = kLongestRepeat;
            *out++ = v;
            n -= kLongestRun;
        }
        if (n >= 2) {
            out = WriteRepeat(out, n, v);
        } else {
            // One byte left over from a long run opens a literal.
            literal = out++;
            *literal = 0x00;
            *out++ = v;
            held = 1;
        }
    }
    return static_cast<std::int32_t>(out - destination);
}

}  // namespace

std::int32_t PackRunsPortable(std::uint8_t* destination, const std::uint8_t* limit, const std::uint8_t* source,
                              std::int32_t count) {
    // Whole-block copies into free room are a vector path's business.
    static_cast<void>(limit);
    return PackRunsWith<PortableScan, false>(destination, nullptr, source, count);
}

#if INKBAND_HAS_SSE2
std::int32_t PackRunsSse2(std::uint8_t* destination, const std::uint8_t* limit, const std::uint8_t* source,
                          std::int32_t count) {
    if (limit == nullptr) return PackRunsWith<Sse2Scan, false>(destination, nullptr, source, count);
    return PackRunsWith<Sse2Scan, true>(destination, limit, source, count);
}
#endif

std::int32_t PackRuns(const LineKernels& kernels, std::uint8_t* destination, const std::uint8_t* limit,
                      const std::uint8_t* source, std::int32_t count) {
    if (count < kShortSpan) return PackShortSpan(destination, source, count);
    return kernels.packRuns(destination, limit, source, count);
}

}  // namespace inkband
