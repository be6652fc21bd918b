/*
 * Reads a count of up to six digits and an optional unit letter, in either case, as bytes.
 */
#include "size_option.h"

#include <cctype>

namespace inkband::printer_app {

std::optional<std::uintmax_t> ParseSizeOption(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) != 0) ++digits;
    // Six digits keep the shifts below in range: 999999G is just under 2^50 bytes. Only one
    // character may follow the digits, so "100MB" is refused.
    if (digits == 0 || digits > 6 || text.size() > digits + 1) return std::nullopt;
    const std::uintmax_t number = std::stoull(text.substr(0, digits));
    const char unit = digits < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[digits]))) : 'M';
    switch (unit) {
        case 'K': return number << 10;
        case 'M': return number << 20;
        case 'G': return number << 30;
        default: return std::nullopt;
    }
}

}  // namespace inkband::printer_app
