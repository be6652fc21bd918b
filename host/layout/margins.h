// Margins: the blank border kept on each side of the paper.
#pragma once

#include <string_view>

#include "layout/length_text.h"

namespace inkband::host {

struct Margins {
    Micrometres top = 0;
    Micrometres right = 0;
    Micrometres bottom = 0;
    Micrometres left = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// One, two or four lengths separated by commas, each a decimal with its unit
// (mm or in; a plain 0 needs none), in any letter case:
//   "5mm"                    every side;
//   "3mm,5mm"                top and bottom, then left and right;
//   "5mm,4mm,10mm,4mm"       top, right, bottom, left (clockwise from the top).
// Units may differ between values. Throws LayoutError for other counts,
// negative or unit-less values. Whether the margins leave any paper is
// checked with the paper (ComputePageGeometry).
Margins ParseMargins(std::string_view text);

}  // namespace inkband::host
