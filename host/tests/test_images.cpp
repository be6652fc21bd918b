/*
 * Builds the pictures the tests print, from a size and a seed, and turns a picture into PPM bytes.
 * The random generator is local to each call, so one call never shifts the noise of the next.
 */
#include "test_images.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace inkband::host::testing {

RgbImage MakeTestPage(int width, int height, unsigned seed) {
    RgbImage image(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    const int whiteFrom = height / 3;
    // At height 53, rows 17 to 34 are white, which blanks the whole 8-row band of rows 24 to 31.
    const int whiteTo = whiteFrom + 18;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = row + x * 3;
            const int ramp = width > 1 ? 255 * x / (width - 1) : 0;
            // White is tested first and wins: at height 19 it takes rows 6 to 18, leaving no grey
            // rows.
            if (y >= whiteFrom && y < whiteTo) {
                pixel[0] = pixel[1] = pixel[2] = 255;
            } else if (y >= height - 4) {
                pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(255 - ramp);  // grey: black ink only
            } else if (y % 7 == 0) {
                static const std::uint8_t kPrimaries[6][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                                                              {0, 0, 0},     {255, 0, 0},   {0, 0, 255}};
                // Each colour runs for 5 pixels and the six repeat every 30, so x = 27 picks entry
                // 5.
                const std::uint8_t* colour = kPrimaries[(x / 5) % 6];
                pixel[0] = colour[0];
                pixel[1] = colour[1];
                pixel[2] = colour[2];
            } else {
                const int shade = 255 * y / (height > 1 ? height - 1 : 1);
                // Noise can leave the byte range, for example 255 - 255 - 40 = -40, so clamping
                // must come before the cast.
                pixel[0] = static_cast<std::uint8_t>(std::clamp(255 - ramp + noise(random), 0, 255));
                pixel[1] = static_cast<std::uint8_t>(std::clamp(shade + noise(random), 0, 255));
                pixel[2] = static_cast<std::uint8_t>(std::clamp((ramp + shade) / 2 + noise(random), 0, 255));
            }
        }
    }
    return image;
}

RgbImage MakeNoise(int width, int height, unsigned seed) {
    RgbImage image(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::uint8_t& value : image.pixels) value = static_cast<std::uint8_t>(byte(random));
    return image;
}

std::string EncodePpm(const RgbImage& image) {
    // The header ends in a single newline; the raw RGB bytes follow at once.
    std::string file = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    file.append(image.pixels.begin(), image.pixels.end());
    return file;
}

}  // namespace inkband::host::testing
