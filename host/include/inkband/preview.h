// Pictures of a decoded page: the colours the printer would lay down, or one
// plane in grey, rendered a row at a time so that a writer can stream them;
// and such a picture shrunk by a whole factor, each pixel the mean of a
// factor x factor block, so that a halftoned page shows as the tones it
// makes (the printer app keeps its page previews at that scale).
#pragma once

#include <cstdint>
#include <functional>

#include "inkband/plane_reconstruction.h"
#include "inkband/print_modes.h"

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

// The smallest whole factor that brings the longer side of a width x height
// picture to at most `longestSide` pixels: ceil(max(width, height) / longestSide),
// at least 1.
int PreviewScaleFactor(int width, int height, int longestSide);

// `full` shrunk by `factor`: ceil(width / factor) x ceil(height / factor)
// pixels. Output pixel (x, y) covers full pixels x * factor up to
// min(width, (x + 1) * factor) - 1, and the same for rows; each channel is
// the block's sum divided by its pixel count n, rounded half up:
// (sum + n / 2) / n in whole numbers. Blocks at the right and bottom edges
// are cut by the picture's edge and averaged over the pixels they hold.
// Renders rows in order, each row of `full` once; reads `full` while rows
// are rendered.
Preview ScaledPreview(const Preview& full, int factor);

}  // namespace inkband::host
