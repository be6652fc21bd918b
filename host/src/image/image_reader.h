// Reads an image file as RGB, telling PNG from PNM by its first bytes.
#pragma once

#include <string>

#include "image/rgb_image.h"

namespace inkband::host {

// Throws HostError: kExitIo (the file cannot be opened), kExitEmpty,
// kExitUnsupported (neither PNG nor PNM), and for a PNG or PNM image that
// cannot be read, what ReadPng and DecodePnm throw.
RgbImage ReadImage(const std::string& path);

}  // namespace inkband::host
