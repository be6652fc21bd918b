// The page in printer pixels: the whole paper, and the printable area the
// margins leave.
#pragma once

#include "layout/length_text.h"
#include "layout/margins.h"
#include "layout/paper_size.h"
#include "layout/pixel_geometry.h"

namespace inkband::host {

// Dots per inch across (x) and down (y) the page; they may differ.
struct Resolution {
    int x = 600;
    int y = 600;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

inline constexpr int kMaxDpi = 10000;

// The nearest whole number of pixels, halves rounded up: 210 mm at 600 dpi
// (4960.63) is 4961 pixels, 297 mm (7015.75) is 7016. Lengths must be 0 to
// kMaxPaperSide, dpi 1 to kMaxDpi.
int LengthToPixels(Micrometres length, int dpi);

struct PageGeometry {
    PixelSize page;       // the whole paper
    PixelRect printable;  // inside the margins
    Resolution resolution;
};

// The paper and each margin are rounded on their own (LengthToPixels); the
// printable area is what the page's pixels leave between the rounded
// margins. Throws LayoutError for a resolution outside 1 to kMaxDpi and for
// margins that leave no pixel to print on.
PageGeometry ComputePageGeometry(const PaperSize& paper, const Margins& margins, Resolution resolution);

}  // namespace inkband::host
