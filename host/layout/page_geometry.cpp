/*
 * Converts paper and margins from micrometres to printer pixels, with separate resolutions across
 * and down. The checks run in a fixed order: resolution, then margins against the paper in
 * micrometres, then the pixels left after rounding. Both margin failures end in the same error.
 */
#include "layout/page_geometry.h"

#include <sstream>
#include <string>

#include "layout/layout_error.h"

namespace inkband::host {

int LengthToPixels(Micrometres length, int dpi) {
    // Adding half an inch's micrometres before the truncating division rounds to nearest, for
    // lengths not below zero. 5 mm at 600 dpi: (3000000 + 12700) / 25400 gives 118.
    return static_cast<int>((length * dpi + kMicrometresPerInch / 2) / kMicrometresPerInch);
}

PageGeometry ComputePageGeometry(const PaperSize& paper, const Margins& margins, Resolution resolution) {
    for (const int dpi : {resolution.x, resolution.y}) {
        if (dpi < 1 || dpi > kMaxDpi) {
            throw LayoutError("resolution " + std::to_string(resolution.x) + "x" + std::to_string(resolution.y) +
                              " dpi: each must be from 1 to " + std::to_string(kMaxDpi));
        }
    }
    // Tested before any margin is converted: a margin can be as large as 1e15 micrometres, and
    // multiplying that by a high dpi would overflow 64 bits.
    const bool marginsFit = margins.left + margins.right < paper.width &&
                            margins.top + margins.bottom < paper.height;
    const PixelSize page{LengthToPixels(paper.width, resolution.x), LengthToPixels(paper.height, resolution.y)};
    PixelRect printable;
    if (marginsFit) {
        printable.x = LengthToPixels(margins.left, resolution.x);
        printable.y = LengthToPixels(margins.top, resolution.y);
        printable.width = page.width - printable.x - LengthToPixels(margins.right, resolution.x);
        printable.height = page.height - printable.y - LengthToPixels(margins.bottom, resolution.y);
    }
    // Rounding can use up what the micrometres left: at 25 dpi, 1 mm paper and a 0.6 mm margin are
    // both one pixel.
    if (!marginsFit || printable.width < 1 || printable.height < 1) {
        const auto mm = [](Micrometres length) {
            std::ostringstream text;
            text << static_cast<double>(length) / static_cast<double>(kMicrometresPerMillimetre);
            return text.str();
        };
        throw LayoutError("margins leave nothing to print on " + mm(paper.width) + " x " + mm(paper.height) +
                          " mm paper at " + std::to_string(resolution.x) + "x" + std::to_string(resolution.y) +
                          " dpi");
    }
    return {page, printable, resolution};
}

}  // namespace inkband::host
