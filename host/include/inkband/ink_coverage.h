/*
 * inkband host library: how much ink a printed command stream lays down.
 *
 * The figures come from the stream as the printer reads it (decoded, packed
 * planes unpacked, the ten planes of layouts 7 and 10 mapped back to levels),
 * not from what the host meant to print, so they hold for any stream of the
 * mode, from any host:
 *
 *   const inkband::host::JobCoverage coverage =
 *       inkband::host::MeasureStreamCoverage(stream, inkband::host::PresetCodes("fine"), {sheetWidth, sheetHeight});
 *   for (const auto& plane : coverage.job.planes) ... plane.letter, plane.inkedShare, plane.inkShare
 *
 * Each share is of a canvas: the sheet, when the caller gives its size in
 * printer pixels (a job printed onto paper sends the whole sheet as its page,
 * row 0 and pixel 0 at the top left corner), or else each page as far as its
 * ink reaches (one past the rightmost inked pixel and the last inked row of
 * any plane), since the stream does not carry the page's size. Ink past a
 * given canvas is left out. A page without ink is 0 on every plane.
 *
 * Errors are HostError exceptions (inkband/host_error.h):
 *   kExitBadStream  the stream is malformed; the message gives the byte
 *                   offset and the fault
 *   kExitBadMode    the codes select no layout, or the stream sends planes
 *                   the mode does not have (it was printed in another mode)
 *   kExitTooWide    a canvas wider than a line of the stream can be (32767)
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "inkband/print_settings.h"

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

struct JobCoverage {
    std::vector<PageCoverage> pages;  // in stream order
    PageCoverage job;                 // every page's pixels weighted alike
};

// The canvas of every page, in printer pixels; 0 (or less) for a side: as
// far as the page's ink reaches.
struct CoverageCanvas {
    int width = 0;
    int height = 0;
};

// Decodes a whole stream printed with `codes` and measures every page.
JobCoverage MeasureStreamCoverage(std::span<const std::uint8_t> stream, const ModeCodes& codes,
                                  CoverageCanvas canvas = {});

}  // namespace inkband::host
