/*
 * Converts packed CMYK to RGB pixel by pixel in integer arithmetic.
 */
#include "inkband/readers/cmyk_to_rgb.h"

namespace inkband::host {

namespace {
std::uint8_t Darken(unsigned ink, unsigned black) {
    // Adding 127 rounds to nearest: ink 100 and black 50 give 31775 + 127, over 255, so 125.
    return static_cast<std::uint8_t>(((255u - ink) * (255u - black) + 127u) / 255u);
}
}  // namespace

void CmykToRgb(const std::uint8_t* cmyk, std::size_t pixels, std::uint8_t* rgb) {
    for (std::size_t i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
        rgb[0] = Darken(cmyk[0], cmyk[3]);
        rgb[1] = Darken(cmyk[1], cmyk[3]);
        rgb[2] = Darken(cmyk[2], cmyk[3]);
    }
}

}  // namespace inkband::host
