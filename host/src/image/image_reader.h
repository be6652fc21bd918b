// Reads an image file as RGB, telling PNG from PNM by its first bytes.
#pragma once

#include <memory>
#include <string>

#include "image/image_rows.h"
#include "image/rgb_image.h"

namespace inkband::host {

// Throws HostError: kExitIo (the file cannot be opened), kExitEmpty,
// kExitUnsupported (neither PNG nor PNM), and for a PNG or PNM image that
// cannot be read, what ReadPng and OpenPnmRows throw.
RgbImage ReadImage(const std::string& path);

// The same, a row at a time: the header is read at once (and its errors
// thrown), the pixels as rows are read.
std::unique_ptr<ImageRows> OpenImageRows(const std::string& path);

}  // namespace inkband::host
