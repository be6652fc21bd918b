/*
 * Binds each instruction set to one constant table of kernel functions and answers which tables
 * exist, which can run here and which is widest. FastestVectorPath asks the same processor checks
 * as VectorPathAvailable, so the path it picks passes the test at the top of KernelsFor. The
 * tables are constants, so nothing has to be set up before the first call.
 */
#include "raster/line_kernels.h"

#include "raster/kernel_entries.h"

namespace inkband {
namespace {

// The initializers are matched to the LineKernels fields by position. The first and last scans
// share one signature, as do the two converters, so swapping either pair would still compile and
// give wrong output.
constexpr LineKernels kPortableKernels{VectorPath::kPortable, FirstNonZeroPortable, LastNonZeroPortable,
                                       PackThreeStepsPortable, PackRunsPortable, ConvertFourBitPortable,
                                       ConvertTwoBitPortable};

// SSE2 has no byte shuffle: packing and the split stay portable on it. Its
// run coder finds runs 64 bytes at a time; AVX2 and AVX-512 add the block
// coders, which mark every token of a dense span first.
#if INKBAND_HAS_SSE2
constexpr LineKernels kSse2Kernels{VectorPath::kSse2, FirstNonZeroSse2, LastNonZeroSse2, PackThreeStepsPortable,
                                   PackRunsSse2, ConvertFourBitPortable, ConvertTwoBitPortable};
#endif
#if INKBAND_HAS_SSSE3
constexpr LineKernels kSsse3Kernels{VectorPath::kSsse3, FirstNonZeroSse2, LastNonZeroSse2, PackThreeStepsSsse3,
                                    PackRunsSse2, ConvertFourBitSsse3, ConvertTwoBitSsse3};
#endif
#if INKBAND_HAS_AVX2
constexpr LineKernels kAvx2Kernels{VectorPath::kAvx2, FirstNonZeroAvx2, LastNonZeroAvx2, PackThreeStepsAvx2,
                                   PackRunsAvx2, ConvertFourBitAvx2, ConvertTwoBitAvx2};
#endif
// AVX-512 serves the run coder only; the other kernels are AVX2's.
#if INKBAND_HAS_AVX512
constexpr LineKernels kAvx512Kernels{VectorPath::kAvx512, FirstNonZeroAvx2, LastNonZeroAvx2, PackThreeStepsAvx2,
                                     PackRunsAvx512, ConvertFourBitAvx2, ConvertTwoBitAvx2};
#endif

}  // namespace

// The macros are read here as values, so each must be defined as a number even when its path is
// left out.
bool VectorPathBuilt(VectorPath path) {
    switch (path) {
        case VectorPath::kPortable: return true;
        case VectorPath::kSse2: return INKBAND_HAS_SSE2 != 0;
        case VectorPath::kSsse3: return INKBAND_HAS_SSSE3 != 0;
        case VectorPath::kAvx2: return INKBAND_HAS_AVX2 != 0;
        case VectorPath::kAvx512: return INKBAND_HAS_AVX512 != 0;
    }
    return false;
}

bool VectorPathAvailable(VectorPath path) {
    switch (path) {
        case VectorPath::kPortable: return true;
        case VectorPath::kSse2: return INKBAND_HAS_SSE2 != 0;
        case VectorPath::kSsse3: return ProcessorHasSsse3();
        case VectorPath::kAvx2: return ProcessorHasAvx2();
        case VectorPath::kAvx512: return ProcessorHasAvx512Coder();
    }
    return false;
}

// Tested from widest to narrowest, and the first match wins: a processor with AVX2 but without the
// AVX-512 coder gets kAvx2.
VectorPath FastestVectorPath() {
    if (ProcessorHasAvx512Coder()) return VectorPath::kAvx512;
    if (ProcessorHasAvx2()) return VectorPath::kAvx2;
    if (ProcessorHasSsse3()) return VectorPath::kSsse3;
    if (INKBAND_HAS_SSE2 != 0) return VectorPath::kSse2;
    return VectorPath::kPortable;
}

// The result's `path` may differ from the one asked for: kAvx2 on a processor without it returns
// the set marked kPortable. The reference stays valid for the whole program.
const LineKernels& KernelsFor(VectorPath path) {
    if (!VectorPathAvailable(path)) return kPortableKernels;
    switch (path) {
#if INKBAND_HAS_SSE2
        case VectorPath::kSse2: return kSse2Kernels;
#endif
#if INKBAND_HAS_SSSE3
        case VectorPath::kSsse3: return kSsse3Kernels;
#endif
#if INKBAND_HAS_AVX2
        case VectorPath::kAvx2: return kAvx2Kernels;
#endif
#if INKBAND_HAS_AVX512
        case VectorPath::kAvx512: return kAvx512Kernels;
#endif
        // Serves kPortable itself and a path whose case the preprocessor removed.
        default: return kPortableKernels;
    }
}

const char* NameOf(VectorPath path) {
    switch (path) {
        case VectorPath::kPortable: return "portable";
        case VectorPath::kSse2: return "sse2";
        case VectorPath::kSsse3: return "ssse3";
        case VectorPath::kAvx2: return "avx2";
        case VectorPath::kAvx512: return "avx512";
    }
    // Reached only by a value that is no enumerator.
    return "?";
}

}  // namespace inkband
