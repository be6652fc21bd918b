/*
 * Turns typed length text into whole micrometres, in steps that callers chain. Normalised comes
 * first, because TakeUnit matches only lower-case units at the very end of the text. TakeUnit then
 * strips the unit, ParseDecimal reads what is left, and ToMicrometres joins the two. A missing
 * unit or a bad number comes back as nullopt, which leaves the error message to the caller.
 */
#include "layout/length_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace inkband::host {

std::string Normalised(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::optional<double> ParseDecimal(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) return std::nullopt;
    double value = 0;
    // The scan above keeps out "inf" and "nan", which from_chars would accept. A number too large
    // for a double sets the error and also ends as nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<LengthUnit> TakeUnit(std::string_view& text) {
    const auto take = [&text](std::string_view suffix) {
        // Blanks before the unit stay in the text: "5 mm" leaves "5 ", which ParseDecimal refuses.
        if (!text.ends_with(suffix)) return false;
        text.remove_suffix(suffix.size());
        return true;
    };
    if (take("mm")) return LengthUnit::Millimetre;
    if (take("in")) return LengthUnit::Inch;
    return std::nullopt;
}

Micrometres ToMicrometres(double value, LengthUnit unit) {
    const Micrometres perUnit = unit == LengthUnit::Inch ? kMicrometresPerInch : kMicrometresPerMillimetre;
    // Clamped far beyond any sensible length, so that a number of twenty
    // digits still converts, and is then refused by the caller's range check.
    constexpr double kLimit = 1e15;
    // 0.25 in gives 0.25 * 25400 = 6350.
    return std::llround(std::clamp(value * static_cast<double>(perUnit), -kLimit, kLimit));
}

}  // namespace inkband::host
