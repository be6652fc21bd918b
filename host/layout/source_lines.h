// Which source pixels the page's axes draw on, and so which source lines a
// page row needs.
#pragma once

#include "layout/filter_taps.h"
#include "layout/placement.h"

namespace inkband::host {

// Turned 90 or 270 degrees: page columns run along source rows, and page
// rows along source columns.
bool QuarterTurned(const Placement& placement);

// A placement turned by 180 or 270 degrees makes the page of 0 or 90 turned
// half a turn within its destination, pixel for pixel, so that turning the
// job's pages never changes a sample: destination pixel d along either axis
// is destination pixel extent - 1 - d of the axis mappings below.
bool HalfTurned(const Placement& placement);

// Across the page: over source columns, or over source rows from the top
// when the content is turned a quarter (90; 270 counts it from the far end).
AxisMapping PageColumnAxis(const Placement& placement);

// Down the page: over source rows, or over source columns from the right
// when the content is turned a quarter (90; 270 counts it from the far end).
AxisMapping PageRowAxis(const Placement& placement);

// Where the taps of page row `pageRow` lie on PageRowAxis: its index in the
// destination, counted from the far end when HalfTurned. The row must lie in
// the destination.
int PageRowTapIndex(const Placement& placement, int pageRow);

enum class SourceLineKind { Rows, Columns };

// Source lines [first, end) of one kind.
struct SourceLines {
    SourceLineKind kind = SourceLineKind::Rows;
    int first = 0;
    int end = 0;
    bool empty() const { return first >= end; }
};

// The source rows (content upright or upside down) or columns (turned a
// quarter either way) that page row `pageRow` is made from, every source pixel along them within the crop
// being used; empty for a row outside the destination.
SourceLines SourceLinesForPageRow(const Placement& placement, int pageRow);

}  // namespace inkband::host
