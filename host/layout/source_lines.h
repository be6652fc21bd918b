// Which source pixels the page's axes draw on, and so which source lines a
// page row needs.
#pragma once

#include "layout/filter_taps.h"
#include "layout/placement.h"

namespace inkband::host {

// Across the page: over source columns, or over source rows from the top
// when the content is turned.
AxisMapping PageColumnAxis(const Placement& placement);

// Down the page: over source rows, or over source columns from the right
// when the content is turned.
AxisMapping PageRowAxis(const Placement& placement);

enum class SourceLineKind { Rows, Columns };

// Source lines [first, end) of one kind.
struct SourceLines {
    SourceLineKind kind = SourceLineKind::Rows;
    int first = 0;
    int end = 0;
    bool empty() const { return first >= end; }
};

// The source rows (upright content) or columns (turned content) that page
// row `pageRow` is made from, every source pixel along them within the crop
// being used; empty for a row outside the destination.
SourceLines SourceLinesForPageRow(const Placement& placement, int pageRow);

}  // namespace inkband::host
