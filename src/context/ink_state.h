// Whether a plane line carries ink: the code the ink search reports and the
// `blank` field of a line's extent hold.
#pragma once

#include <cstdint>

namespace inkband {

enum InkState : std::int16_t {
    kNoInk = 1,
    kInk = -2,
};

}  // namespace inkband
