// JPEG files for the tests, written with libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace inkband::host::testing {

struct JpegSpec {
    int width = 0;
    int height = 0;
    int components = 3;  // 1 grey, 3 RGB, 4 CMYK (stored inverted, with Adobe's marker, as libjpeg writes it)
    std::vector<std::uint8_t> pixels{};
    int exifOrientation = 0;  // 0: no EXIF block
    bool exifBigEndian = true;
    int dpi = 0;  // 0: no density
};

void WriteJpeg(const std::string& path, const JpegSpec& spec);

}  // namespace inkband::host::testing
