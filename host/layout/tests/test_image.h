// Small 8-bit images for the resampler tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkband::host::testing {

struct TestImage {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint8_t> samples;  // rows top to bottom, channels interleaved

    TestImage() = default;
    TestImage(int w, int h, int c, std::uint8_t fill = 0);
    std::size_t RowBytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(channels); }
    const std::uint8_t* Row(int y) const { return samples.data() + RowBytes() * static_cast<std::size_t>(y); }
    std::uint8_t& At(int x, int y, int c) {
        return samples[RowBytes() * static_cast<std::size_t>(y) + static_cast<std::size_t>(x * channels + c)];
    }
    std::uint8_t At(int x, int y, int c) const { return Row(y)[x * channels + c]; }
};

// Every sample drawn from a fixed seed, so failures repeat.
TestImage NoiseImage(int width, int height, int channels, unsigned seed);

// Pixels alternately black and white, like the squares of a chessboard.
TestImage Checkerboard(int width, int height, int channels);

}  // namespace inkband::host::testing
