// The error every layout function raises for a value it cannot use: the
// message names the value and says what would be accepted.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace inkband::host {

class LayoutError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The text a message refuses, in quotes. Built by appending: GCC 12 at -O3
// warns falsely (-Wrestrict) about "'" + std::string(text).
inline std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

}  // namespace inkband::host
