/*
 * Looks the normalised text up among the named papers and otherwise reads it as width, "x", height
 * and one unit shared by both sides. The checks go from form to unit to range, so that each
 * mistake gets its own message. Named sizes return at once, without the range check.
 */
#include "layout/paper_size.h"

#include <string>

#include "layout/layout_error.h"

namespace inkband::host {
namespace {

struct NamedPaper {
    std::string_view name;
    PaperSize size;
};

constexpr Micrometres Mm(Micrometres millimetres) { return millimetres * kMicrometresPerMillimetre; }
// Tenths of an inch keep 8.5 in a whole number: 85 * 25400 / 10 = 215900.
constexpr Micrometres In(Micrometres tenths) { return tenths * kMicrometresPerInch / 10; }

constexpr NamedPaper kNamedPapers[] = {
    {"a4", {Mm(210), Mm(297)}},       {"a5", {Mm(148), Mm(210)}},       {"a6", {Mm(105), Mm(148)}},
    {"letter", {In(85), In(110)}},    {"legal", {In(85), In(140)}},     {"4x6", {In(40), In(60)}},
    {"5x7", {In(50), In(70)}},
};

}  // namespace

PaperSize ParsePaperSize(std::string_view text) {
    const std::string name = Normalised(text);
    // Names go first because "4x6" also looks like a measure, and would be refused there for its
    // missing unit.
    for (const NamedPaper& paper : kNamedPapers) {
        if (name == paper.name) return paper.size;
    }
    const std::string prefix = "paper size " + Quoted(text) + ": ";
    std::string_view measure = name;
    const std::optional<LengthUnit> unit = TakeUnit(measure);
    const std::size_t cross = measure.find('x');
    const std::optional<double> width = ParseDecimal(measure.substr(0, cross));
    // The split is at the first "x", so a second one ends up in the height and makes it nullopt.
    const std::optional<double> height =
        cross == std::string_view::npos ? std::nullopt : ParseDecimal(measure.substr(cross + 1));
    if (!width || !height) {
        throw LayoutError(prefix + "not a known size; use a4, a5, a6, letter, legal, 4x6, 5x7 or "
                                   "WIDTHxHEIGHT in mm or in (e.g. 210x297mm, 8.5x11in)");
    }
    if (!unit) throw LayoutError(prefix + "give the unit, mm or in (e.g. 210x297mm, 8.5x11in)");
    const PaperSize size{ToMicrometres(*width, *unit), ToMicrometres(*height, *unit)};
    // Also catches zero and negative sides, which ParseDecimal lets through, and huge ones that
    // ToMicrometres has clamped.
    for (const Micrometres side : {size.width, size.height}) {
        if (side < kMinPaperSide || side > kMaxPaperSide) {
            throw LayoutError(prefix + "each side must be from 1 mm to 2000 mm (2 m)");
        }
    }
    return size;
}

}  // namespace inkband::host
