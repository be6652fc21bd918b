/*
 * Splits margin text at its commas, turns each piece into micrometres and spreads one, two or four
 * values over the four sides. The prefix quoting the whole input is built once and passed down, so
 * that an error in a single piece still shows the text it came from.
 */
#include "layout/margins.h"

#include <string>
#include <vector>

#include "layout/layout_error.h"

namespace inkband::host {
namespace {

Micrometres ParseMargin(std::string_view value, const std::string& prefix) {
    std::string_view number = value;
    const std::optional<LengthUnit> unit = TakeUnit(number);
    const std::optional<double> amount = ParseDecimal(number);
    if (!amount) {
        throw LayoutError(prefix + Quoted(value) + " is not a length; write e.g. 5mm or 0.25in");
    }
    if (*amount < 0) throw LayoutError(prefix + "a margin cannot be negative");
    if (!unit && *amount != 0) throw LayoutError(prefix + "give each value its unit, mm or in (e.g. 5mm)");
    // Without a unit only zero gets this far, and zero is the same length in either unit.
    return unit ? ToMicrometres(*amount, *unit) : 0;
}

}  // namespace

Margins ParseMargins(std::string_view text) {
    const std::string prefix = "margins " + Quoted(text) + ": ";
    const std::string normalised = Normalised(text);
    std::vector<Micrometres> values;
    std::string_view rest = normalised;
    while (true) {
        const std::size_t comma = rest.find(',');
        // The last piece has no comma, so substr takes all that remains. An empty piece, as after
        // "5mm,", is refused by ParseMargin.
        values.push_back(ParseMargin(Normalised(rest.substr(0, comma)), prefix));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    switch (values.size()) {
    case 1:
        return {values[0], values[0], values[0], values[0]};
    case 2:
        // "3mm,5mm" becomes 3000, 5000, 3000, 5000.
        return {values[0], values[1], values[0], values[1]};
    case 4:
        return {values[0], values[1], values[2], values[3]};
    default:
        throw LayoutError(prefix + "give one value (every side), two (top and bottom, left and right) "
                                   "or four (top, right, bottom, left)");
    }
}

}  // namespace inkband::host
