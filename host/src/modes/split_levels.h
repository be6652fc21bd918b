// How the printer reads the ten planes of layouts 7 and 10: plane j carries,
// for every level of input plane j mod 5, a code of 4 or 2 bits.
//
// The host keeps this table itself rather than taking the module's, as the
// stream decoder does: the preview maps code pairs back to levels with it, so
// a wrong code in the module's split shows up in the round trip instead of
// being undone by its own table.
#pragma once

#include <cstdint>
#include <vector>

namespace inkband::host {

constexpr int kSplitInputPlanes = 5;
constexpr int kSplitOutputPlanes = 10;

struct SplitPlaneCodes {
    int bits;                          // 4 or 2
    std::vector<std::uint8_t> codes;   // code of level 0, 1, ...; size is the level count
};

// The codes of output plane `plane` (0 to 9) in layout 7 or 10.
const SplitPlaneCodes& SplitCodesOf(int layout, int plane);

}  // namespace inkband::host
