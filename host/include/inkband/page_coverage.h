// How much of a page each ink covers, measured on the page as the printer
// would print it (rebuilt from the decoded stream), not on what the host
// meant to send: the figures of `inkband inspect` and of a printer's supply
// estimates, here for pages already decoded or rebuilt, and combined over
// pages (PlaneCoverage and PageCoverage are inkband/ink_coverage.h's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "inkband/decode/decoded_stream.h"
#include "inkband/ink_coverage.h"
#include "inkband/plane_reconstruction.h"
#include "inkband/print_modes.h"

namespace inkband::host {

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

// A decoded page's coverage on a canvas `width` x `height`, rebuilt and
// measured a strip of rows at a time so that a whole sheet at 600 dpi does
// not have to be held at once.
PageCoverage MeasureDecodedPage(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height);

// Every page's coverage on the canvas `canvasOf` gives it (from the page, its
// index from 0 and its ink extent), and the job's; a job without pages has
// every plane of the mode at 0.
using CanvasOfPage = std::function<CoverageCanvas(const decode::DecodedPage& page, std::size_t index, const InkExtent& ink)>;
JobCoverage MeasureJob(const std::vector<decode::DecodedPage>& pages, const ModeDescription& mode,
                       const CanvasOfPage& canvasOf);

}  // namespace inkband::host
