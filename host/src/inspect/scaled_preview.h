// A preview shrunk by a whole factor: each pixel the mean of a factor x
// factor block of the full picture, so that a halftoned page shows as the
// tones it makes. The printer app keeps its page previews at this scale.
#pragma once

#include "inspect/preview.h"

namespace inkband::host {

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
