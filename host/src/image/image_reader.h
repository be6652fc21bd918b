// Reads an image file as RGB, telling PNG from PNM by its first bytes.
#pragma once

#include <string>

#include "image/rgb_image.h"

namespace inkband::host {

// Throws HostError (kExitBadImage) for a file that cannot be opened, is not a
// PNG or PNM image, is damaged, or is empty.
RgbImage ReadImage(const std::string& path);

}  // namespace inkband::host
