// TIFF files for the tests, written with libtiff.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace inkband::host::testing {

struct TiffPicture {
    int width = 0;
    int height = 0;
    int photometric = 2;  // PHOTOMETRIC_*
    int bitsPerSample = 8;
    int samplesPerPixel = 3;
    std::vector<std::uint16_t> extraSamples{};  // EXTRASAMPLE_* of the samples after the colours
    std::vector<std::uint8_t> rows{};           // packed as stored, 16-bit samples in native order
    std::vector<std::uint16_t> colourMap{};     // red, then green, then blue entries
    int tileSize = 0;                         // 0: strips of 2 rows; else square tiles of this size
    int orientation = 1;
    float dpi = 0;  // 0: no resolution
    std::vector<std::uint8_t> iccProfile{};  // tag 34675 when not empty
};

void WriteTiff(const std::string& path, const std::vector<TiffPicture>& pages);

// A little-endian TIFF of one directory declaring width x height 8-bit grey
// in one strip whose data is absent.
std::string TiffHeaderOnly(std::uint32_t width, std::uint32_t height);

}  // namespace inkband::host::testing
