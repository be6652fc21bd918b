// An 8-bit RGB image in memory, rows top to bottom: the pages the tests print
// and the previews they read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace inkband::host::testing {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes: R, G, B

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {}

    const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3; }
};

// Any PNG as 8-bit RGB through libpng's own simplified reader (not the
// host readers, whose PNG decoding some of the tests check); transparent
// pixels are laid on white. Throws std::runtime_error when the file cannot
// be read.
RgbImage ReadPngImage(const std::string& path);

}  // namespace inkband::host::testing
