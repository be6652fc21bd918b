/*
 * Computes each pixel from a few sine waves, a light that falls off across the page and hashed
 * grain. The constructor tabulates the sines that depend on column and channel; RgbRow multiplies
 * them by the factors of its row, and GreyRow weighs the result of RgbRow. Nothing changes after
 * construction, so rows can be asked for in any order and repeatedly.
 */
#include "photo_picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace inkband::host::bench {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Grain that looks random and is the same on every run.
double Grain(std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the overflowing products give the
    // same grain everywhere.
    std::uint32_t h = x * 0x9E3779B1U ^ (y + 0x7F4A7C15U) * 0x85EBCA77U ^ channel * 0xC2B2AE3DU;
    h ^= h >> 15;
    h *= 0x2C1B3C6DU;
    h ^= h >> 12;
    // The upper 24 bits over 2^24 lie in 0 up to but not including 1; the result runs from -0.5 to
    // just under 0.5.
    return static_cast<double>(h >> 8) / (1 << 24) - 0.5;
}

}  // namespace

PhotoPicture::PhotoPicture(int width, int height) : width_(width), height_(height) {
    for (int c = 0; c < 3; ++c) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            // The tables fill channel by channel, which RgbRow relies on for its index c * width_
            // + x: at width 4960, column 10 of channel 1 is entry 4970.
            broadX_.push_back(std::sin(kTwoPi * (1.1 * u + 0.31 * c)));
            rippleX_.push_back(std::sin(kTwoPi * (6.5 * u + 0.17 * c)));
            fineX_.push_back(std::sin(kTwoPi * (37 * u + 0.5 * c)));
        }
    }
}

void PhotoPicture::RgbRow(int y, std::uint8_t* rgb) const {
    const double v = static_cast<double>(y) / height_;
    for (int c = 0; c < 3; ++c) {
        const double broadY = std::cos(kTwoPi * (0.8 * v + 0.23 * c));
        const double rippleY = std::cos(kTwoPi * (4.5 * v - 0.11 * c));
        const double fineY = std::sin(kTwoPi * 29 * v);
        // Light at the top left, dark to the bottom right: highlights and shadows.
        for (int x = 0; x < width_; ++x) {
            const auto i = static_cast<std::size_t>(c * width_ + x);
            const double light = 1.0 - 0.55 * (static_cast<double>(x) / width_ + v) / 2 * (1.0 + 0.3 * broadY);
            const double tone = light * (0.62 + 0.3 * broadX_[i] * broadY + 0.1 * rippleX_[i] * rippleY) +
                                0.05 * fineX_[i] * fineY +
                                0.07 * Grain(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                             static_cast<std::uint32_t>(c));
            // The sum can leave 0 to 1: a tone of 1.02 gives 260, which would wrap to 4 in a byte
            // without the clamp.
            rgb[x * 3 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(tone * 255), 0L, 255L));
        }
    }
}

void PhotoPicture::GreyRow(int y, std::uint8_t* grey) const {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * 3);
    RgbRow(y, rgb.data());
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
        // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, pure red
        // gives 76745 / 1000 = 76.
        grey[x] = static_cast<std::uint8_t>((299 * rgb[x * 3] + 587 * rgb[x * 3 + 1] + 114 * rgb[x * 3 + 2] + 500) / 1000);
    }
}

}  // namespace inkband::host::bench
