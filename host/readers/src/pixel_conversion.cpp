/*
 * Blends pixels with white in integer arithmetic, dropping the alpha sample.
 */
#include "pixel_conversion.h"

#include <algorithm>

namespace inkband::host {

void CompositeOnWhite(const std::uint8_t* in, std::size_t pixels, int colourChannels, AlphaKind kind,
                      std::uint8_t* out) {
    const auto colours = static_cast<std::size_t>(colourChannels);
    // Output advances one byte less per pixel than input and alpha is read first, so working in
    // place overwrites nothing still needed.
    for (std::size_t i = 0; i < pixels; ++i, in += colours + 1, out += colours) {
        const unsigned alpha = in[colours];
        const unsigned paper = 255u - alpha;
        for (std::size_t c = 0; c < colours; ++c) {
            // Colour 100 at alpha 128 gives 177 when straight; premultiplied it is stored as 50,
            // and 50 + 127 is 177 too. The minimum caps samples larger than their alpha allows.
            const unsigned value = kind == AlphaKind::Straight ? (in[c] * alpha + 255u * paper + 127u) / 255u
                                                               : std::min(255u, in[c] + paper);
            out[c] = static_cast<std::uint8_t>(value);
        }
    }
}

}  // namespace inkband::host
