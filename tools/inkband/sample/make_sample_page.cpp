// Writes the sample page that `./run demo` prints: a hue sweep fading to
// white, a grey ramp, and patches of the primaries, the secondaries, black and
// white, with ink up to the right and bottom edges so that the preview of the
// printed page has the image's size.
//   inkband_make_sample OUT.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "inkband/png_writer.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

struct Rgb {
    double r, g, b;
};

// Fully saturated colour of hue h in [0, 1).
Rgb Hue(double h) {
    const double x = h * 6.0;
    auto channel = [x](double offset) {
        const double d = std::fabs(std::fmod(x + offset, 6.0) - 3.0);
        return std::clamp(d - 1.0, 0.0, 1.0);
    };
    return {channel(0.0), channel(4.0), channel(2.0)};
}

Rgb PixelAt(int x, int y) {
    const double u = static_cast<double>(x) / (kWidth - 1);
    if (y < 160) {
        // Hue sweep, from white at the top to full colour, then darkening.
        const double v = static_cast<double>(y) / 159.0;
        const Rgb hue = Hue(u * 0.999);
        if (v < 0.6) {
            const double t = v / 0.6;
            return {1 - t * (1 - hue.r), 1 - t * (1 - hue.g), 1 - t * (1 - hue.b)};
        }
        const double dark = 1.0 - (v - 0.6) / 0.4 * 0.7;
        return {hue.r * dark, hue.g * dark, hue.b * dark};
    }
    if (y < 220) {
        const double grey = 1.0 - u;  // white to black
        return {grey, grey, grey};
    }
    // Eight patches: cyan, magenta, yellow, red, green, blue, white, black.
    static const Rgb kPatches[8] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0},
                                    {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}};
    const Rgb patch = kPatches[x * 8 / kWidth];
    // A grey disc over the patches shows the halftone of a mid tone.
    const double dx = x - kWidth / 2.0;
    const double dy = y - 270.0;
    if (dx * dx + dy * dy < 35.0 * 35.0) return {0.5, 0.5, 0.5};
    return patch;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb colour = PixelAt(x, y);
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3];
            out[0] = static_cast<std::uint8_t>(std::lround(colour.r * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(colour.g * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(colour.b * 255));
        }
    }
    try {
        inkband::host::WritePng(argv[1], kWidth, kHeight, 3, pixels);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
