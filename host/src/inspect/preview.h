// Pictures of a decoded page: the colours the printer would lay down, or one
// plane in grey.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/plane_reconstruction.h"
#include "modes/print_mode.h"

namespace inkband::host {

struct PreviewImage {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<std::uint8_t> pixels;
};

// Every input plane at level / (levels - 1) coverage, inked with the colour
// model of the separation.
PreviewImage RenderColourPreview(const ReconstructedPage& page, const ModeDescription& mode);

// One plane's values in grey: 0 white, `maxValue` black.
PreviewImage RenderPlanePreview(const LevelImage& values, int maxValue);

// The largest value a plane's pixel can hold: 2 for a packed plane, the
// largest code of a split plane, otherwise 2^bits - 1.
int MaxPlaneValue(const OutputPlane& plane);

}  // namespace inkband::host
