// Netpbm images: P1 to P6, plain and raw, any maxval up to 65535.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb_image.h"

namespace inkband::host {

// Whether the file's first bytes are those of a PNM image (P1 to P6).
bool HasPnmSignature(const std::uint8_t* head, std::size_t size);

// Decodes a whole PNM file held in memory; `name` is used in messages.
// Throws HostError: kExitTruncated (the file ends in the header or the
// samples), kExitEmpty (a side of 0), kExitTooLarge (beyond
// IsSupportedImageSize, refused before the pixels are allocated),
// kExitBadImage (anything else damaged).
RgbImage DecodePnm(const std::vector<std::uint8_t>& file, const std::string& name);

}  // namespace inkband::host
