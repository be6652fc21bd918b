/*
 * Translates a placement's rotation into the filter's terms: which source axis each page axis runs
 * along, and where a page row's taps lie on it. The axis mappings describe 0 and 90 degrees;
 * PageRowTapIndex adds the half turn for rows by counting from the far end.
 */
#include "layout/source_lines.h"

#include <cstdint>
#include <vector>

namespace inkband::host {

bool QuarterTurned(const Placement& placement) { return placement.rotation == 90 || placement.rotation == 270; }

bool HalfTurned(const Placement& placement) { return placement.rotation == 180 || placement.rotation == 270; }

AxisMapping PageColumnAxis(const Placement& placement) {
    const PixelRect& source = placement.source;
    const int destExtent = placement.destination.width;
    if (QuarterTurned(placement)) return {source.y, source.height, destExtent, false};
    return {source.x, source.width, destExtent, false};
}

AxisMapping PageRowAxis(const Placement& placement) {
    const PixelRect& source = placement.source;
    const int destExtent = placement.destination.height;
    // Reversed because a quarter turn counter-clockwise brings the source's right column to the
    // top.
    if (QuarterTurned(placement)) return {source.x, source.width, destExtent, true};
    return {source.y, source.height, destExtent, false};
}

int PageRowTapIndex(const Placement& placement, int pageRow) {
    const int inDestination = pageRow - placement.destination.y;
    // With a destination at y 100 and 1200 high, page row 100 gives index 0, or 1199 when half
    // turned.
    return HalfTurned(placement) ? placement.destination.height - 1 - inDestination : inDestination;
}

SourceLines SourceLinesForPageRow(const Placement& placement, int pageRow) {
    SourceLines lines;
    lines.kind = QuarterTurned(placement) ? SourceLineKind::Columns : SourceLineKind::Rows;
    const PixelRect& destination = placement.destination;
    if (pageRow < destination.y || pageRow >= destination.bottom()) return lines;
    std::vector<std::int16_t> weights;
    // The weights are discarded; only the range matters here.
    const Taps taps = ComputeTaps(PageRowAxis(placement), PageRowTapIndex(placement, pageRow), weights);
    lines.first = taps.first;
    lines.end = taps.first + taps.count;
    return lines;
}

}  // namespace inkband::host
