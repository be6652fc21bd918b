// How much of a page each ink covers, measured on the page as the printer
// would print it (rebuilt from the decoded stream), not on what the host
// meant to send: the figures of `inkband inspect` and of a printer's supply
// estimates.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/plane_reconstruction.h"
#include "modes/print_mode.h"

namespace inkband::host {

// One input plane's ink on a page, from the decoded stream.
struct PlaneCoverage {
    std::uint8_t letter = 0;  // the input plane's letter (as InputPlane::letter)
    double inkedShare = 0;    // pixels with level > 0, over the canvas's pixels (0..1)
    double inkShare = 0;      // sum of level / (levels - 1), over the canvas's pixels (0..1):
                              // ink relative to the canvas fully covered by this plane
};

struct PageCoverage {
    int width = 0, height = 0;          // the canvas the shares are of
    std::vector<PlaneCoverage> planes;  // one per input plane of the mode, in plane order
};

// From a page rebuilt on a canvas (ReconstructPage): what the shares are of
// is the canvas. Levels at or above a plane's top level count as full ink,
// as the colour preview prints them. An empty canvas gives 0 for every plane.
PageCoverage MeasurePageCoverage(const ReconstructedPage& page, const ModeDescription& mode);

// A job's figures: every page's pixels weighted alike (pages of different
// sizes add by pixel count). Planes are matched by letter, in the order they
// first appear. The result's canvas is the pages stacked: the common width
// and the sum of the heights, so that it can be combined again; pages of
// different widths give the widest width and the height that holds their
// pixels, rounded up.
PageCoverage CombineCoverage(const std::vector<PageCoverage>& pages);

}  // namespace inkband::host
