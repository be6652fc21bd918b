// PNG files for the tests, written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace inkband::host::testing {

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows{};       // packed as stored, 16-bit samples big-endian
    std::vector<std::uint8_t> palette{};    // RGB triples
    std::vector<std::uint8_t> paletteAlpha{};  // tRNS of a palette image
    unsigned pixelsPerMetre = 0;          // 0: no pHYs
    std::vector<std::uint8_t> iccProfile{};  // iCCP when not empty
    bool srgbChunk = false;                // an sRGB chunk
    double gamma = 0;                      // gAMA when not 0
    std::vector<double> chromaticities{};  // cHRM when 8 values: white, red, green, blue x, y
};

void WritePng(const std::string& path, const PngPicture& picture);

// A file of the PNG signature and an IHDR chunk declaring width x height,
// and nothing else.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height);

}  // namespace inkband::host::testing
