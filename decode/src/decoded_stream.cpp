/*
 * Looks a row up by plane letter, then row number, returning a copy and never adding entries to
 * the maps.
 */
#include "inkband/decode/decoded_stream.h"

namespace inkband::decode {

std::vector<std::uint8_t> DecodedPage::Row(std::uint8_t letter, std::int64_t row) const {
    const auto plane = planes.find(letter);
    if (plane == planes.end()) return {};
    const auto found = plane->second.find(row);
    return found == plane->second.end() ? std::vector<std::uint8_t>{} : found->second;
}

}  // namespace inkband::decode
