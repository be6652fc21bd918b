// The one place that decides which instruction set the line kernels use.
// SSE2 is part of every x86-64 processor; SSSE3 (for its byte shuffles),
// AVX2 and AVX-512 (the block run coder) are used only when the processor
// reports them. Every path gives the
// same bytes; the portable one works in ordinary integers and runs
// everywhere. A job takes its kernel set once, when it opens; tests and
// benchmarks ask for the set of a path to compare the paths.
#pragma once

#include <cstdint>

namespace inkband {

enum class VectorPath { kPortable, kSse2, kSsse3, kAvx2, kAvx512 };

struct PlaneCodes;

// Index of the first non-zero byte in [from, to], or to + 1 when all are
// zero; reads only bytes from..to.
using FirstNonZeroKernel = std::int32_t (*)(const std::uint8_t* data, std::int32_t from, std::int32_t to);
// Index of the last non-zero byte in [from, to], or from - 1 when all are
// zero; reads only bytes from..to.
using LastNonZeroKernel = std::int32_t (*)(const std::uint8_t* data, std::int32_t from, std::int32_t to);
// Three-level packing of whole steps, in place: see PackThreeLevel.
using PackThreeStepsKernel = void (*)(std::uint8_t* data, std::int32_t n, std::int32_t& d, std::int32_t& j);
// The run coder for spans of 32 bytes and more: see PackRuns.
using PackRunsKernel = std::int32_t (*)(std::uint8_t* destination, const std::uint8_t* limit,
                                        const std::uint8_t* source, std::int32_t count);
// Where the non-zero bytes of n converted output bytes lie, counted from the
// first: [first, last], none when first > last.
struct ConvertedInk {
    std::int32_t first;
    std::int32_t last;
};
// The level split's conversion of n output bytes (see level_split.h), which
// notes where it wrote ink as it goes: the split needs no second pass over
// the line to find it.
using ConvertLevelsKernel = ConvertedInk (*)(const PlaneCodes& codes, const std::uint8_t* input,
                                             std::uint8_t* output, std::int32_t n);

struct LineKernels {
    VectorPath path;
    FirstNonZeroKernel firstNonZero;
    LastNonZeroKernel lastNonZero;
    PackThreeStepsKernel packThreeSteps;
    PackRunsKernel packRuns;
    ConvertLevelsKernel convertFourBit;
    ConvertLevelsKernel convertTwoBit;
};

// Whether this build carries the path's kernels (on any processor).
bool VectorPathBuilt(VectorPath path);

// Whether this build carries the path and this processor can run it.
bool VectorPathAvailable(VectorPath path);

// The widest available path.
VectorPath FastestVectorPath();

// The kernel set of a path; a path that is not available gets the portable
// set, so whatever a caller asks for runs on this processor.
const LineKernels& KernelsFor(VectorPath path);

const char* NameOf(VectorPath path);

}  // namespace inkband
