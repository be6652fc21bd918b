/*
 * Rejects an image by its declared dimensions alone, testing for no pixels first, then each side,
 * then the area, so the first failed test decides the error kind.
 */
#include "inkband/readers/size_limits.h"

#include "inkband/readers/read_error.h"

namespace inkband::host {

// The 64-bit parameters take an unsigned 32-bit width unwrapped. A side exactly at the limit
// passes.
void CheckImageSize(const std::string& path, std::int64_t width, std::int64_t height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw ReadError(ReadError::Kind::Empty, path, "the image declares no pixels (" + size + ")");
    }
    if (width > kMaxImageSide || height > kMaxImageSide) {
        throw ReadError(ReadError::Kind::TooLarge, path,
                        "the image declares " + size + " pixels, a side above the limit of " +
                            std::to_string(kMaxImageSide));
    }
    // Both sides are at most 1e5 here, so the product fits in 64 bits.
    if (width * height > kMaxImagePixels) {
        throw ReadError(ReadError::Kind::TooLarge, path,
                        "the image declares " + size + " pixels, more than the limit of " +
                            std::to_string(kMaxImagePixels));
    }
}

}  // namespace inkband::host
