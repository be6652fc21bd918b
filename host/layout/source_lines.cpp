/*
 * Pairs each page axis with the stretch of source it runs along, upright or turned, and uses the
 * downward pairing to tell which source lines one page row reads.
 */
#include "layout/source_lines.h"

#include <cstdint>
#include <vector>

namespace inkband::host {

AxisMapping PageColumnAxis(const Placement& placement) {
    const PixelRect& source = placement.source;
    const int destExtent = placement.destination.width;
    // A 400 x 300 crop, turned, spreads its 300 rows across the page and its 400 columns down it.
    if (placement.rotation == 90) return {source.y, source.height, destExtent, false};
    return {source.x, source.width, destExtent, false};
}

AxisMapping PageRowAxis(const Placement& placement) {
    const PixelRect& source = placement.source;
    const int destExtent = placement.destination.height;
    if (placement.rotation == 90) return {source.x, source.width, destExtent, true};
    return {source.y, source.height, destExtent, false};
}

SourceLines SourceLinesForPageRow(const Placement& placement, int pageRow) {
    SourceLines lines;
    lines.kind = placement.rotation == 90 ? SourceLineKind::Columns : SourceLineKind::Rows;
    const PixelRect& destination = placement.destination;
    // The untouched first and end are both 0, so the result is empty but still has its kind.
    if (pageRow < destination.y || pageRow >= destination.bottom()) return lines;
    // ComputeTaps needs somewhere to put the weights; only the range is used here.
    std::vector<std::int16_t> weights;
    const Taps taps = ComputeTaps(PageRowAxis(placement), pageRow - destination.y, weights);
    lines.first = taps.first;
    lines.end = taps.first + taps.count;
    return lines;
}

}  // namespace inkband::host
