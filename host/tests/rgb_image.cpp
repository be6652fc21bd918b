/*
 * Reads a PNG in the two steps of libpng's simplified API: the first call fills in the size, the
 * second decodes into a buffer allocated from it, and a failure of either becomes an exception.
 */
#include "rgb_image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace inkband::host::testing {

RgbImage ReadPngImage(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot read PNG image '" + path + "': " + reason);
    }
    image.format = PNG_FORMAT_RGB;
    RgbImage rgb(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_color paper{255, 255, 255};
    // A row stride of 0 means rows without gaps, the layout RgbImage::Row counts on.
    if (png_image_finish_read(&image, &paper, rgb.pixels.data(), 0, nullptr) == 0) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot read PNG image '" + path + "': " + reason);
    }
    return rgb;
}

}  // namespace inkband::host::testing
