// PNG files through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb_image.h"

namespace inkband::host {

// Any PNG as 8-bit RGB; transparent pixels are laid on white paper.
// Throws HostError (kExitBadImage) with libpng's reason, (kExitTooLarge)
// for more than 2^28 pixels, refused before the pixels are allocated.
RgbImage ReadPng(const std::string& path);

// Writes 8-bit pixels with 1 (grey) or 3 (RGB) channels, replacing the file
// only when it is complete. Throws HostError (kExitIo).
void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels);

}  // namespace inkband::host
