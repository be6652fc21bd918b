// An 8-bit RGB image in memory, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkband::host {

// Images up to 2^28 pixels (768 MiB as RGB); the page width is checked
// against the mode later.
inline bool IsSupportedImageSize(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width * height <= (std::uint64_t{1} << 28);
}

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes: R, G, B

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {}

    const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3; }
};

}  // namespace inkband::host
