// The line kernels as the tests ask for them: the set a job takes on this
// processor, and every path, to compare them.
#pragma once

#include "raster/line_kernels.h"

namespace inkband {

inline const LineKernels& ModuleKernels() { return KernelsFor(FastestVectorPath()); }

inline constexpr VectorPath kEveryPath[] = {VectorPath::kPortable, VectorPath::kSse2, VectorPath::kSsse3,
                                            VectorPath::kAvx2, VectorPath::kAvx512};

}  // namespace inkband
