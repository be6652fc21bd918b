// An image read a row at a time from the top, as 8-bit RGB, so that a page
// need not be held whole.
#pragma once

#include <cstdint>
#include <memory>

#include "image/rgb_image.h"

namespace inkband::host {

class ImageRows {
public:
    virtual ~ImageRows() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Decodes the next row into width * 3 bytes (R, G, B). Throws HostError
    // (kExitBadImage) when the data turns out bad; the image is then not to
    // be read again.
    virtual void ReadRow(std::uint8_t* rgb) = 0;
};

// The rows of an image held in memory, which must outlive them.
std::unique_ptr<ImageRows> RowsOfImage(const RgbImage& image);

// Every row of `rows`, held in memory.
RgbImage ReadAllRows(ImageRows& rows);

}  // namespace inkband::host
