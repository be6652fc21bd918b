/*
 * Turns a paper name or typed measure into whole micrometres. The paper table is tried first;
 * other text is split into unit, width and height, and refusals quote it as typed.
 */
#include "layout/paper_size.h"

#include <string>

#include "layout/layout_error.h"
#include "layout/paper_table.h"

namespace inkband::host {
namespace {

// The table's short names for a message: the ISO sizes, then the inch sizes.
std::string KnownNames() {
    std::string names;
    // Each pass keeps table order: a4, a5, a6, then letter, legal, 4x6, 5x7.
    for (const bool iso : {true, false}) {
        for (const Paper& paper : Papers()) {
            if (paper.pwgName.starts_with("iso_") != iso) continue;
            if (!names.empty()) names += ", ";
            names += paper.shortName;
        }
    }
    return names;
}

}  // namespace

PaperSize ParsePaperSize(std::string_view text) {
    // Must precede measuring: a bare 4x6 would otherwise be refused for lacking a unit.
    if (const Paper* paper = FindPaper(text)) return paper->size;
    const std::string name = Normalised(text);
    const std::string prefix = "paper size " + Quoted(text) + ": ";
    std::string_view measure = name;
    const std::optional<LengthUnit> unit = TakeUnit(measure);
    const std::size_t cross = measure.find('x');
    const std::optional<double> width = ParseDecimal(measure.substr(0, cross));
    const std::optional<double> height =
        cross == std::string_view::npos ? std::nullopt : ParseDecimal(measure.substr(cross + 1));
    if (!width || !height) {
        throw LayoutError(prefix + "not a known size; use " + KnownNames() +
                          " or WIDTHxHEIGHT in mm or in (e.g. 210x297mm, 8.5x11in)");
    }
    // Checked after the numbers, so 210x297 is asked for its unit but a misspelt name gets the
    // list.
    if (!unit) throw LayoutError(prefix + "give the unit, mm or in (e.g. 210x297mm, 8.5x11in)");
    const PaperSize size{ToMicrometres(*width, *unit), ToMicrometres(*height, *unit)};
    // Also catches negative sides, which ParseDecimal lets through.
    for (const Micrometres side : {size.width, size.height}) {
        if (side < kMinPaperSide || side > kMaxPaperSide) {
            throw LayoutError(prefix + "each side must be from 1 mm to 2000 mm (2 m)");
        }
    }
    return size;
}

}  // namespace inkband::host
