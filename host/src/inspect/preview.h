// Pictures of a decoded page: the colours the printer would lay down, or one
// plane in grey, rendered a row at a time so that a writer can stream them.
#pragma once

#include <cstdint>
#include <functional>

#include "inspect/plane_reconstruction.h"
#include "modes/print_mode.h"

namespace inkband::host {

struct Preview {
    int width = 0;
    int height = 0;
    int channels = 3;
    // Renders row y (from 0, rows in any order) into width * channels bytes.
    std::function<void(int y, std::uint8_t* row)> renderRow;
};

// Every input plane at level / (levels - 1) coverage, inked with the colour
// model of the separation. Reads `page` and `mode` while rows are rendered.
Preview ColourPreview(const ReconstructedPage& page, const ModeDescription& mode);

// One plane's values in grey: 0 white, `maxValue` black. Reads `values`
// while rows are rendered.
Preview PlanePreview(const LevelImage& values, int maxValue);

// The largest value a plane's pixel can hold: 2 for a packed plane, the
// largest code of a split plane, otherwise 2^bits - 1.
int MaxPlaneValue(const OutputPlane& plane);

}  // namespace inkband::host
