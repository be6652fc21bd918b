/*
 * Allocates the test images and fills them with one value, noise or a checkerboard.
 */
#include "test_image.h"

#include <random>

namespace inkband::host::testing {

// Each factor is widened before multiplying, so the product is not computed in int.
TestImage::TestImage(int w, int h, int c, std::uint8_t fill)
    : width(w), height(h), channels(c),
      samples(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(c), fill) {}

TestImage NoiseImage(int width, int height, int channels, unsigned seed) {
    TestImage image(width, height, channels);
    std::mt19937 random(seed);
    // The standard fixes the generator's sequence but not this distribution's, so the same seed
    // can give other pixels under another standard library.
    std::uniform_int_distribution<int> sample(0, 255);
    for (std::uint8_t& value : image.samples) value = static_cast<std::uint8_t>(sample(random));
    return image;
}

TestImage Checkerboard(int width, int height, int channels) {
    TestImage image(width, height, channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // All channels of a pixel get the same value; the top left pixel is black.
            for (int c = 0; c < channels; ++c) image.At(x, y, c) = (x + y) % 2 == 0 ? 0 : 255;
        }
    }
    return image;
}

}  // namespace inkband::host::testing
