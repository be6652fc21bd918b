// Paper sizes by name or by measure.
#pragma once

#include <string_view>

#include "layout/length_text.h"

namespace inkband::host {

// Portrait or landscape exactly as given: width across the printer's rows.
struct PaperSize {
    Micrometres width = 0;
    Micrometres height = 0;
    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// Sides outside this range are typing mistakes, not paper.
inline constexpr Micrometres kMinPaperSide = 1 * kMicrometresPerMillimetre;
inline constexpr Micrometres kMaxPaperSide = 2000 * kMicrometresPerMillimetre;

// Accepts, in any letter case:
//   the short names of the paper table (paper_table.h): a4, a5, a6, letter,
//   legal, 4x6 and 5x7 (the last two in inches);
//   WIDTHxHEIGHTmm or WIDTHxHEIGHTin with decimals, e.g. 210x297mm, 8.5x11in.
// Throws LayoutError for anything else, and for sides outside
// [kMinPaperSide, kMaxPaperSide].
PaperSize ParsePaperSize(std::string_view text);

}  // namespace inkband::host
