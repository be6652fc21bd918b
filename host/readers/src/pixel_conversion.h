// Sample conversions the decoders share: 16 to 8 bits and transparency laid
// on white paper, since a printer has no other background.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inkband::host {

// Rounds to the nearest 8-bit value (65535 -> 255, 32896 -> 128), where
// keeping the high byte would darken every sample by up to half a step.
inline std::uint8_t Scale16To8(std::uint16_t value) {
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) * 255u + 32767u) / 65535u);
}

enum class AlphaKind {
    Straight,       // colour stored as is, alpha beside it
    Premultiplied,  // colour already multiplied by alpha
};

// `pixels` pixels of `colourChannels` colour samples followed by one alpha
// sample, to `colourChannels` samples laid on white. `out` may be `in`.
void CompositeOnWhite(const std::uint8_t* in, std::size_t pixels, int colourChannels, AlphaKind kind,
                      std::uint8_t* out);

}  // namespace inkband::host
