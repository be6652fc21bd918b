// The line kernels as the tests ask for them: the set a job takes on this
// processor, and every path, to compare them.
#pragma once

#include <ostream>
#include <vector>

#include "raster/line_kernels.h"

namespace inkband {

// Test names and messages show a path by its name.
inline void PrintTo(VectorPath path, std::ostream* out) { *out << NameOf(path); }

inline const LineKernels& ModuleKernels() { return KernelsFor(FastestVectorPath()); }

inline constexpr VectorPath kEveryPath[] = {VectorPath::kPortable, VectorPath::kSse2, VectorPath::kSsse3,
                                            VectorPath::kAvx2, VectorPath::kAvx512};

// The paths of kEveryPath that this build carries and this processor runs:
// the ones the path-equivalence tests compare. VectorPaths/PathRunsHere names
// each of the others as skipped, with the reason.
inline std::vector<VectorPath> PathsThisMachineRuns() {
    std::vector<VectorPath> paths;
    for (const VectorPath path : kEveryPath) {
        if (VectorPathAvailable(path)) paths.push_back(path);
    }
    return paths;
}

}  // namespace inkband
