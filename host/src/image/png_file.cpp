/*
 * Reads a whole PNG into memory as RGB and writes packed pixels out as a PNG, both through
 * libpng's png_image interface, whose calls return 0 on failure and leave the reason in the
 * image's message.
 */
#include "image/png_file.h"

#include <png.h>

#include <cstring>

#include "common/output_file.h"
#include "inkband/host_error.h"

namespace inkband::host {

RgbImage ReadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw HostError(kExitBadImage, "cannot read PNG image '" + path + "': " + reason);
    }
    image.format = PNG_FORMAT_RGB;
    // Only the header has been read so far. The size limit also keeps each side within int for the
    // casts below.
    if (!IsSupportedImageSize(image.width, image.height)) {
        png_image_free(&image);
        throw HostError(kExitTooLarge, "PNG image '" + path + "' has an unsupported size");
    }
    RgbImage rgb(static_cast<int>(image.width), static_cast<int>(image.height));
    const png_color paper{255, 255, 255};
    // A row stride of 0 means packed rows, which is how RgbImage lays them out. The output format
    // has no alpha, so libpng composes transparent pixels onto paper.
    if (png_image_finish_read(&image, &paper, rgb.pixels.data(), 0, nullptr) == 0) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw HostError(kExitBadImage, "cannot read PNG image '" + path + "': " + reason);
    }
    return rgb;
}

void WritePng(const std::string& path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
    AtomicOutputFile file(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    // A throw from here on skips Commit, so a file already at path stays as it was.
    if (png_image_write_to_stdio(&image, file.stream(), 0, pixels.data(), 0, nullptr) == 0) {
        const std::string reason = image.message;
        png_image_free(&image);
        throw HostError(kExitIo, "cannot write PNG image '" + path + "': " + reason);
    }
    file.Commit();
}

}  // namespace inkband::host
