// The plane-list commands (ESC ( L) for each band selection and layout.
#pragma once

#include <cstdint>

namespace inkband {

enum BandSelection : std::int16_t {
    kSelectNone = 0,
    kSelectK = 1,
    kSelectLightK = 2,
    kSelectBothK = 3,
    kSelectFull = 4,
};

struct PlaneListBytes {
    const std::uint8_t* bytes;
    std::int32_t length;  // 0: no list exists for the selection and layout
};

PlaneListBytes PlaneListFor(std::int16_t selection, std::int16_t layoutCode);

// The letter byte of output plane `plane` in the layout's full list; 0 for none.
std::uint8_t PlaneLetter(std::int16_t layoutCode, std::int16_t plane);

}  // namespace inkband
