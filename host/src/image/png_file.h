// PNG files through libpng.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/image_rows.h"
#include "image/rgb_image.h"

namespace inkband::host {

// Any PNG as 8-bit RGB; transparent pixels are laid on white paper.
// Throws HostError (kExitBadImage) with libpng's reason, (kExitTooLarge)
// for more than 2^28 pixels, refused before the pixels are allocated.
RgbImage ReadPng(const std::string& path);

// The rows of ReadPng: the size is read at once, the pixels with the first
// row (the whole image, as ReadPng does, so that every PNG reads alike).
std::unique_ptr<ImageRows> OpenPngRows(const std::string& path);

// Fills row y (from the top, each once, in order) with width * channels bytes.
using PngRowSource = std::function<void(int y, std::uint8_t* row)>;

// Writes 8-bit pixels with 1 (grey) or 3 (RGB) channels a row at a time,
// replacing the file only when it is complete. Compressed for speed rather
// than size: previews of dithered pages are large and compress poorly at
// any level. Throws HostError (kExitIo), and what `rows` throws.
void WritePngRows(const std::string& path, int width, int height, int channels, const PngRowSource& rows);

// As WritePngRows, from `pixels` held in memory, rows packed.
void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels);

}  // namespace inkband::host
