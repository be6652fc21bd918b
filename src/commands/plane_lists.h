// The plane-list commands (ESC ( L) for each band selection and layout.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

struct PlaneListBytes {
    const std::uint8_t* bytes;
    std::int32_t length;  // 0: no list exists for the selection and layout
};

PlaneListBytes PlaneListFor(BandSelection selection, std::int16_t layoutCode);

// The letter byte of output plane `plane` in the layout's full list; 0 for none.
std::uint8_t PlaneLetter(std::int16_t layoutCode, std::int16_t plane);

}  // namespace inkband
