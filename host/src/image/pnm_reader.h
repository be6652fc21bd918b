// Netpbm images: P1 to P6, plain and raw, any maxval up to 65535.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb_image.h"

namespace inkband::host {

// Decodes a whole PNM file held in memory; `name` is used in messages.
// Throws HostError (kExitBadImage).
RgbImage DecodePnm(const std::vector<std::uint8_t>& file, const std::string& name);

}  // namespace inkband::host
