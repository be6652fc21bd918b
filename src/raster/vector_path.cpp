/*
 * Settles which vector path can run from the build's compile-time switches and run-time processor
 * checks.
 */
#include "raster/vector_path.h"

#include "raster/vector_support.h"

namespace inkband {

bool VectorPathAvailable(VectorPath path) {
    switch (path) {
        case VectorPath::kPortable: return true;
        case VectorPath::kSse2: return INKBAND_HAS_SSE2 != 0;
        // Also false when the build leaves the path out, so one call covers both conditions.
        case VectorPath::kSsse3: return ProcessorHasSsse3();
        case VectorPath::kAvx2: return ProcessorHasAvx2();
    }
    return false;
}

VectorPath FastestVectorPath() {
    // With SSSE3 but no AVX2 the answer is kSse2, not kSsse3.
    if (ProcessorHasAvx2()) return VectorPath::kAvx2;
    if (INKBAND_HAS_SSE2) return VectorPath::kSse2;
    return VectorPath::kPortable;
}

const char* NameOf(VectorPath path) {
    switch (path) {
        case VectorPath::kPortable: return "portable";
        case VectorPath::kSse2: return "sse2";
        case VectorPath::kSsse3: return "ssse3";
        case VectorPath::kAvx2: return "avx2";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace inkband
