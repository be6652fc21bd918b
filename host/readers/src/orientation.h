// The eight orientations of EXIF and TIFF (the same tag values 1-8): how the
// stored pixels map to the picture as it is meant to be seen.
#pragma once

#include <memory>

#include "inkband/readers/page_reader.h"

namespace inkband::host {

// 1 top-left (as stored), 2 mirrored left-right, 3 turned 180 degrees,
// 4 mirrored top-bottom, 5 transposed, 6 turned 90 degrees clockwise,
// 7 transverse, 8 turned 90 degrees anticlockwise.
inline bool IsValidOrientation(int orientation) { return orientation >= 1 && orientation <= 8; }

// Orientations 5-8 swap width and height.
inline bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

struct StoredPixel {
    int x;
    int y;
};

// The stored pixel shown at (x, y) of the oriented picture, for a stored
// image of storedWidth x storedHeight.
StoredPixel StoredPixelOf(int orientation, int storedWidth, int storedHeight, int x, int y);

// The stored page as it is meant to be seen. Orientations 1 (and anything
// invalid) return `stored` itself and 2 still streams, mirroring each row;
// the others read the whole stored page into memory on the first read,
// since their first row needs the stored page's last row or column.
std::unique_ptr<PageReader> ApplyOrientation(std::unique_ptr<PageReader> stored, int orientation);

}  // namespace inkband::host
