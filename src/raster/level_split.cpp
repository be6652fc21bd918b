#include "raster/level_split.h"

#include <array>
#include <bit>

#include "raster/ink_search.h"
#include "raster/kernel_entries.h"

namespace inkband {

namespace {

// Layout 7 shares four code sequences among its ten planes; the k planes use
// the first five entries of the Y planes' sequences.
constexpr LevelTable kLayout7[kSplitOutputPlanes] = {
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 10}, {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 10},
    {{0, 1, 2, 2, 2, 3, 3, 3}, 8},        {{0, 1, 2, 2, 2}, 5},
    {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 10}, {{0, 1, 1, 1, 3, 3, 6, 9, 8, 11}, 10},
    {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 10}, {{0, 0, 0, 1, 2, 1, 2, 3}, 8},
    {{0, 0, 0, 1, 2}, 5},                 {{0, 0, 1, 3, 3, 6, 6, 4, 9, 9}, 10},
};

constexpr LevelTable kLayout10[kSplitOutputPlanes] = {
    {{0, 1, 1, 1, 2}, 5},  {{0, 1, 1, 1, 2}, 5}, {{0, 1, 2, 2, 2}, 5}, {{0, 1, 2, 2, 2}, 5},
    {{0, 1, 1, 1, 2, 2, 5, 8, 7, 9}, 10},
    {{0, 0, 1, 2, 2}, 5},  {{0, 0, 1, 2, 2}, 5}, {{0, 0, 0, 1, 2}, 5}, {{0, 0, 0, 1, 2}, 5},
    {{0, 0, 1, 2, 2, 5, 5, 3, 8, 8}, 10},
};

// The code of a 4-bit level on one output plane, masked to the plane's depth.
constexpr std::uint8_t CodeOf(const LevelTable& table, int level, int codeBits) {
    const int code = level < table.levelCount ? table.codes[level] : table.codes[0];
    return static_cast<std::uint8_t>(code & ((1 << codeBits) - 1));
}

}  // namespace

// For every input byte (two 4-bit pixels), the output bits of its two pixels:
// a whole byte on a 4-bit plane, the top nibble's worth (two 2-bit codes, in
// the low four bits) on a 2-bit plane. The vector paths look the two pixels
// up separately: `high` holds a top-nibble level's code already shifted into
// place, `low` a bottom-nibble level's.
struct PlaneCodes {
    std::array<std::uint8_t, 256> bytes;
    std::array<std::uint8_t, 16> high;
    std::array<std::uint8_t, 16> low;
};

namespace {

using LayoutCodes = std::array<PlaneCodes, kSplitOutputPlanes>;

constexpr LayoutCodes BuildLayoutCodes(const LevelTable (&tables)[kSplitOutputPlanes]) {
    LayoutCodes codes{};
    for (int plane = 0; plane < kSplitOutputPlanes; ++plane) {
        PlaneCodes& out = codes[static_cast<std::size_t>(plane)];
        const int bits = 8 >> OutShiftTable[plane];
        for (int byte = 0; byte < 256; ++byte) {
            const int high = CodeOf(tables[plane], byte >> 4, bits);
            const int low = CodeOf(tables[plane], byte & 0x0F, bits);
            out.bytes[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>((high << bits) | low);
        }
        for (int level = 0; level < 16; ++level) {
            out.high[static_cast<std::size_t>(level)] = out.bytes[static_cast<std::size_t>(level << 4)];
            out.low[static_cast<std::size_t>(level)] = out.bytes[static_cast<std::size_t>(level)];
        }
    }
    return codes;
}

constexpr LayoutCodes kLayout7Codes = BuildLayoutCodes(kLayout7);
constexpr LayoutCodes kLayout10Codes = BuildLayoutCodes(kLayout10);

// Level 0 gives code 0 on every plane, so a zero input byte adds nothing to
// the zeroed output line: only the span from the first to the last non-zero
// input byte needs converting, and zero bytes inside it need no test.
constexpr bool ZeroByteGivesZero(const LayoutCodes& codes) {
    for (const PlaneCodes& plane : codes) {
        if (plane.bytes[0] != 0) return false;
    }
    return true;
}
static_assert(ZeroByteGivesZero(kLayout7Codes) && ZeroByteGivesZero(kLayout10Codes));

const LayoutCodes& CodesOfLayout(std::int16_t layoutCode) {
    return layoutCode == 7 ? kLayout7Codes : kLayout10Codes;
}

constexpr std::int16_t kInputShift = 1;  // both split layouts take 4-bit input planes

}  // namespace

// The conversion kernels. On a 4-bit plane output byte i is the code of input
// byte i (n bytes); on a 2-bit plane output byte k holds the codes of input
// bytes 2k and 2k + 1 (n output bytes from 2n input bytes).

namespace {

// Where a kernel wrote ink, from the non-zero bits it reports per step (one
// bit per output byte, a byte or a vector at a time): the first set bit
// once, the last one always.
class InkExtent {
public:
    INKBAND_ALWAYS_INLINE void Note(std::int32_t at, std::uint32_t nonZero) {
        if (nonZero == 0) return;
        if (first_ < 0) first_ = at + std::countr_zero(nonZero);
        last_ = at + 31 - std::countl_zero(nonZero);
    }
    ConvertedInk Result() const { return first_ < 0 ? ConvertedInk{0, -1} : ConvertedInk{first_, last_}; }

private:
    std::int32_t first_ = -1;
    std::int32_t last_ = -1;
};

}  // namespace

ConvertedInk ConvertFourBitPortable(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output,
                                    std::int32_t n) {
    InkExtent ink;
    for (std::int32_t i = 0; i < n; ++i) {
        output[i] = codes.bytes[input[i]];
        ink.Note(i, output[i] != 0);
    }
    return ink.Result();
}

ConvertedInk ConvertTwoBitPortable(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output,
                                   std::int32_t n) {
    InkExtent ink;
    for (std::int32_t k = 0; k < n; ++k) {
        output[k] = static_cast<std::uint8_t>(codes.bytes[input[2 * k]] << 4 | codes.bytes[input[2 * k + 1]]);
        ink.Note(k, output[k] != 0);
    }
    return ink.Result();
}

namespace {

// The vector kernels go a step of Step::kBytes output bytes at a time, and
// end with the last whole step again, flush with the end: its bytes come out
// the same. They take n >= Step::kBytes. Each step reports a bit per output
// byte, set where the byte is not zero, for the line's ink.
template <typename Step>
INKBAND_ALWAYS_INLINE ConvertedInk FourBitSteps(const PlaneCodes& codes, const std::uint8_t* input,
                                                std::uint8_t* output, std::int32_t n) {
    const Step step(codes);
    InkExtent ink;
    for (std::int32_t i = 0; i + Step::kBytes <= n; i += Step::kBytes) ink.Note(i, step.FourBit(input + i, output + i));
    const std::int32_t end = n - Step::kBytes;
    ink.Note(end, step.FourBit(input + end, output + end));
    return ink.Result();
}

template <typename Step>
INKBAND_ALWAYS_INLINE ConvertedInk TwoBitSteps(const PlaneCodes& codes, const std::uint8_t* input,
                                               std::uint8_t* output, std::int32_t n) {
    const Step step(codes);
    InkExtent ink;
    for (std::int32_t k = 0; k + Step::kBytes <= n; k += Step::kBytes) {
        ink.Note(k, step.TwoBit(input + 2 * k, output + k));
    }
    const std::int32_t end = n - Step::kBytes;
    ink.Note(end, step.TwoBit(input + 2 * end, output + end));
    return ink.Result();
}

// Each step looks the two pixels of every input byte up in the plane's two
// nibble tables; on a 2-bit plane the multiply-add then joins the 4-bit codes
// of neighbouring input bytes into one output byte, the first in its top half.
#if INKBAND_HAS_SSSE3
struct Ssse3Step {
    static constexpr std::int32_t kBytes = 16;
    __m128i high;
    __m128i low;

    INKBAND_TARGET_SSSE3 explicit Ssse3Step(const PlaneCodes& codes)
        : high(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.high.data()))),
          low(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.low.data()))) {}

    INKBAND_TARGET_SSSE3 __m128i Codes(const std::uint8_t* in) const {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i nibble = _mm_set1_epi8(0x0F);
        return _mm_or_si128(_mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)),
                            _mm_shuffle_epi8(low, _mm_and_si128(bytes, nibble)));
    }

    INKBAND_TARGET_SSSE3 static std::uint32_t NonZero(__m128i bytes) {
        return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & 0xFFFFu;
    }

    INKBAND_TARGET_SSSE3 std::uint32_t FourBit(const std::uint8_t* in, std::uint8_t* out) const {
        const __m128i codes = Codes(in);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), codes);
        return NonZero(codes);
    }

    INKBAND_TARGET_SSSE3 std::uint32_t TwoBit(const std::uint8_t* in, std::uint8_t* out) const {
        const __m128i weights = _mm_set1_epi16(0x0110);
        const __m128i first = _mm_maddubs_epi16(Codes(in), weights);
        const __m128i second = _mm_maddubs_epi16(Codes(in + 16), weights);
        const __m128i packed = _mm_packus_epi16(first, second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
        return NonZero(packed);
    }
};

}  // namespace

INKBAND_TARGET_SSSE3 ConvertedInk ConvertFourBitSsse3(const PlaneCodes& codes, const std::uint8_t* input,
                                               std::uint8_t* output, std::int32_t n) {
    if (n < Ssse3Step::kBytes) return ConvertFourBitPortable(codes, input, output, n);
    return FourBitSteps<Ssse3Step>(codes, input, output, n);
}

INKBAND_TARGET_SSSE3 ConvertedInk ConvertTwoBitSsse3(const PlaneCodes& codes, const std::uint8_t* input,
                                              std::uint8_t* output, std::int32_t n) {
    if (n < Ssse3Step::kBytes) return ConvertTwoBitPortable(codes, input, output, n);
    return TwoBitSteps<Ssse3Step>(codes, input, output, n);
}

namespace {
#endif

#if INKBAND_HAS_AVX2
// The SSSE3 step on both 128-bit halves at once; the shuffles and the pack
// work within the halves, so the tables sit in both and the packed quarters
// are put back in line order.
struct Avx2Step {
    static constexpr std::int32_t kBytes = 32;
    __m256i high;
    __m256i low;

    INKBAND_TARGET_AVX2 explicit Avx2Step(const PlaneCodes& codes)
        : high(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.high.data())))),
          low(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.low.data())))) {}

    INKBAND_TARGET_AVX2 __m256i Codes(const std::uint8_t* in) const {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        return _mm256_or_si256(_mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)),
                               _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)));
    }

    INKBAND_TARGET_AVX2 static std::uint32_t NonZero(__m256i bytes) {
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
    }

    INKBAND_TARGET_AVX2 std::uint32_t FourBit(const std::uint8_t* in, std::uint8_t* out) const {
        const __m256i codes = Codes(in);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), codes);
        return NonZero(codes);
    }

    INKBAND_TARGET_AVX2 std::uint32_t TwoBit(const std::uint8_t* in, std::uint8_t* out) const {
        const __m256i weights = _mm256_set1_epi16(0x0110);
        const __m256i first = _mm256_maddubs_epi16(Codes(in), weights);
        const __m256i second = _mm256_maddubs_epi16(Codes(in + 32), weights);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
        return NonZero(packed);
    }
};

}  // namespace

INKBAND_TARGET_AVX2 ConvertedInk ConvertFourBitAvx2(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output,
                                            std::int32_t n) {
    if (n < Avx2Step::kBytes) return ConvertFourBitSsse3(codes, input, output, n);
    return FourBitSteps<Avx2Step>(codes, input, output, n);
}

INKBAND_TARGET_AVX2 ConvertedInk ConvertTwoBitAvx2(const PlaneCodes& codes, const std::uint8_t* input, std::uint8_t* output,
                                           std::int32_t n) {
    if (n < Avx2Step::kBytes) return ConvertTwoBitSsse3(codes, input, output, n);
    return TwoBitSteps<Avx2Step>(codes, input, output, n);
}

namespace {
#endif

ConvertedInk Shifted(ConvertedInk ink, std::int32_t offset) {
    return ink.first > ink.last ? ink : ConvertedInk{ink.first + offset, ink.last + offset};
}

ConvertedInk ByteInk(std::int32_t at, std::uint8_t byte) { return byte != 0 ? ConvertedInk{at, at} : ConvertedInk{0, -1}; }

// The ink of two pieces of a line, `before` wholly left of `after`.
ConvertedInk Joined(ConvertedInk before, ConvertedInk after) {
    if (before.first > before.last) return after;
    if (after.first > after.last) return before;
    return {before.first, after.last};
}

// Converts input bytes [first, last] into the output line at 2^outShift
// pixels per byte; output pixels stay exactly as far from the line start. On
// a 2-bit plane an output byte half covered by the span gets zero for the
// input byte outside it, which is not read. Returns where the output's
// non-zero bytes lie, as indices into the output line.
ConvertedInk ConvertSpan(const LineKernels& kernels, const PlaneCodes& codes, const std::uint8_t* input,
                         std::int32_t first, std::int32_t last, std::uint8_t* output, std::int16_t outShift) {
    if (outShift == kInputShift) {
        return Shifted(kernels.convertFourBit(codes, input + first, output + first, last - first + 1), first);
    }
    ConvertedInk leftEdge{0, -1}, rightEdge{0, -1}, middle{0, -1};
    if ((first & 1) != 0) {
        output[first >> 1] = codes.bytes[input[first]];
        leftEdge = ByteInk(first >> 1, output[first >> 1]);
        ++first;
    }
    if ((last & 1) == 0 && last >= first) {
        output[last >> 1] = static_cast<std::uint8_t>(codes.bytes[input[last]] << 4);
        rightEdge = ByteInk(last >> 1, output[last >> 1]);
        --last;
    }
    if (last > first) {
        middle = Shifted(kernels.convertTwoBit(codes, input + first, output + (first >> 1), (last - first + 1) >> 1),
                         first >> 1);
    }
    return Joined(Joined(leftEdge, middle), rightEdge);
}

// Non-zero bytes of a line: [first, last], none when first > last.
struct ByteSpan {
    std::int32_t first;
    std::int32_t last;
};

// Clears the pixels outside the inked span in its two edge bytes, and the
// whole bytes before the one holding `left`. Returns the non-zero bytes among
// the first `inputBytes` afterwards.
ByteSpan CleanInputLine(const LineKernels& kernels, PlaneLine& in, std::int32_t inputBytes) {
    const std::int16_t bits = 8 >> kInputShift;
    std::int16_t spanLeft = in.left;
    std::int16_t spanCount = static_cast<std::int16_t>(in.right - in.trim - in.left);
    std::uint8_t edge[2];
    const std::int16_t found = MaskEdgeBytes(kernels, in.data, bits, &spanLeft, &spanCount, edge);
    if (found == 0 && edge[0] != 0) in.data[spanLeft] = edge[0];
    if (found == 0 && edge[1] != 0) in.data[spanLeft + spanCount + 1] = edge[1];
    const std::int32_t leftByte = static_cast<std::int32_t>(in.left) >> kInputShift;
    ZeroBytes(in.data, leftByte);

    const std::int32_t endByte = inputBytes - 1;
    if (endByte < 0) return {0, -1};
    if (found != 0) {
        const std::int32_t first = kernels.firstNonZero(in.data, 0, endByte);
        return {first, first > endByte ? -1 : kernels.lastNonZero(in.data, first, endByte)};
    }
    // The range's pixels are zero outside the inked span, and the bytes before
    // `leftByte` are now. Only the two end bytes can add pixels from outside
    // the range: the one holding pixel left - 1 and the one holding pixel
    // right - trim.
    if (leftByte > endByte) return {0, -1};
    const bool startInked = in.data[leftByte] != 0;
    const bool endInked = in.data[endByte] != 0;
    if (edge[0] != 0) {
        const std::int32_t inkLast = spanLeft + spanCount + (edge[1] != 0 ? 1 : 0);
        return {startInked ? leftByte : spanLeft, endInked ? endByte : inkLast};
    }
    if (startInked) return {leftByte, endInked ? endByte : leftByte};
    if (endInked) return {endByte, endByte};
    return {0, -1};
}

}  // namespace

const LevelTable& LevelTableOf(std::int16_t layoutCode, int plane) {
    return layoutCode == 7 ? kLayout7[plane] : kLayout10[plane];
}

ConvertedInk ConvertLevels(const LineKernels& kernels, std::int16_t layoutCode, int plane, const std::uint8_t* input,
                           std::int32_t first, std::int32_t last, std::uint8_t* output) {
    if (first > last) return {0, -1};
    return ConvertSpan(kernels, CodesOfLayout(layoutCode)[static_cast<std::size_t>(plane)], input, first, last, output,
                OutShiftTable[plane]);
}

namespace {

// An input line made ready for splitting.
struct SplitInput {
    std::int32_t pixels;      // right - trim: pixels from the line start to the range end
    std::int32_t inputBytes;  // bytes those pixels take
    ByteSpan inked;           // the non-zero bytes among them after cleaning
};

SplitLineInk SplitIntoPlane(const LineKernels& kernels, const PlaneCodes& codes, int plane, const PlaneLine& in,
                            const SplitInput& input, PlaneLine& work) {
    const std::int16_t outShift = OutShiftTable[plane];
    const std::int32_t pixelsPerByte = 1 << outShift;
    std::int32_t outBytes = input.inputBytes >> (outShift - kInputShift);
    if (input.pixels % pixelsPerByte != 0) ++outBytes;
    work.left = 0;
    work.trim = 0;
    // The declared width can pass 32767 only by the always-zero byte that
    // rounding adds, so capping it drops no ink.
    const std::int32_t declared = outBytes * pixelsPerByte;
    work.right = static_cast<std::int16_t>(declared > 32767 ? 32767 : declared);
    if (work.data == nullptr || input.inked.first > input.inked.last) return {kNoInk, 0, 0};
    // Only the span is converted: around it the line is blank by definition,
    // and the coder reads nothing outside the extent. Codes can be 0 for
    // non-zero levels, so the conversion notes where it wrote ink. The span
    // lies within the declared width, even a capped one, and the line is
    // blank around it: the extent is the one the whole line has.
    const ConvertedInk found =
        ConvertSpan(kernels, codes, in.data, input.inked.first, input.inked.last, work.data, outShift);
    if (found.first > found.last) return {kNoInk, 0, 0};
    return {kInk, found.first, found.last};
}

}  // namespace

void SplitInputLine(const LineKernels& kernels, std::int16_t layoutCode, int input, PlaneLine& in,
                    PlaneLine& firstOutput, PlaneLine& secondOutput, SplitLineInk ink[2]) {
    SplitInput cleaned;
    cleaned.pixels = static_cast<std::int32_t>(in.right) - in.trim;
    cleaned.inputBytes = ((cleaned.pixels - 1) >> kInputShift) + 1;
    cleaned.inked = CleanInputLine(kernels, in, cleaned.inputBytes);
    const LayoutCodes& codes = CodesOfLayout(layoutCode);
    const int second = input + kSplitInputPlanes;
    ink[0] = SplitIntoPlane(kernels, codes[static_cast<std::size_t>(input)], input, in, cleaned, firstOutput);
    ink[1] = SplitIntoPlane(kernels, codes[static_cast<std::size_t>(second)], second, in, cleaned, secondOutput);
}

}  // namespace inkband
