/*
 * Draws the test page in memory and writes it as an RGB PNG. WriteTestPage walks the image row by
 * row and asks PixelAt for each colour, which depends on the position alone, so the drawing keeps
 * no state between pixels.
 */
#include "driver/test_page_image.h"

#include <cstdint>
#include <cstddef>
#include <vector>

#include "inkband/png_writer.h"

namespace inkband::printer_app {
namespace {

struct Colour {
    std::uint8_t r, g, b;
};

// Cyan, magenta, yellow, red, green, blue, black.
constexpr Colour kBars[] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {255, 0, 0},
                            {0, 255, 0},   {0, 0, 255},   {0, 0, 0}};
constexpr int kBarCount = static_cast<int>(sizeof(kBars) / sizeof(kBars[0]));

Colour PixelAt(int x, int y, int width, int height) {
    const int frame = kTestPageDpi / 10;
    if (x < frame || y < frame || x >= width - frame || y >= height - frame) return {0, 0, 0};
    const int inner = width - 4 * frame;
    // A white margin as wide as the frame. Past it, column runs from 0 to inner - 1, which keeps
    // the bar index in range: on the 600-pixel width, 571 * 7 / 572 is 6.
    if (x < 2 * frame || x >= width - 2 * frame) return {255, 255, 255};
    const int column = x - 2 * frame;
    if (y >= height / 8 && y < height * 3 / 8) return kBars[column * kBarCount / inner];
    if (y >= height / 2 && y < height * 5 / 8) {
        // Dividing by inner - 1 lets the ramp reach both ends: column 0 gives 255, column 571
        // gives 0.
        const auto grey = static_cast<std::uint8_t>(255 - column * 255 / (inner - 1));
        return {grey, grey, grey};
    }
    return {255, 255, 255};
}

}  // namespace

void WriteTestPage(const std::string& path) {
    const int width = 8 * kTestPageDpi;
    const int height = 10 * kTestPageDpi;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour colour = PixelAt(x, y, width, height);
            pixels[at++] = colour.r;
            pixels[at++] = colour.g;
            pixels[at++] = colour.b;
        }
    }
    host::WritePng(path, width, height, 3, pixels);
}

}  // namespace inkband::printer_app
