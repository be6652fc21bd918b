// Lengths as a person types them: a decimal number and a unit, mm or in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inkband::host {

// Whole micrometres: exact for both millimetres and inches (25400 to the
// inch), and far from overflow for any paper.
using Micrometres = std::int64_t;

inline constexpr Micrometres kMicrometresPerInch = 25400;
inline constexpr Micrometres kMicrometresPerMillimetre = 1000;

enum class LengthUnit { Millimetre, Inch };

// The text in lower case without surrounding blanks, so that "A4 " and "a4"
// name the same paper.
std::string Normalised(std::string_view text);

// A decimal with an optional leading minus: digits with at most one point
// ("8.5", ".25", "3."). Exponents, signs elsewhere and blanks make it nullopt.
std::optional<double> ParseDecimal(std::string_view text);

// Removes a trailing "mm" or "in" (lower case) from `text` and returns it.
std::optional<LengthUnit> TakeUnit(std::string_view& text);

// Rounded to the nearest micrometre; beyond a billion metres it saturates.
Micrometres ToMicrometres(double value, LengthUnit unit);

}  // namespace inkband::host
