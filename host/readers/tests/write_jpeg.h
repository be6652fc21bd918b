// JPEG files for the tests, written with libjpeg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace inkband::host::testing {

struct JpegPicture {
    int width = 0;
    int height = 0;
    int components = 3;  // 1 grey, 3 RGB, 4 CMYK (inverted ink; libjpeg adds the APP14 marker that says so)
    std::vector<std::uint8_t> pixels{};
    int exifOrientation = 0;  // 0: no EXIF block
    bool exifBigEndian = true;
    int dpi = 0;  // 0: no density
    bool progressive = false;  // libjpeg's progressive script; else one baseline scan
    int lumaSampling = 1;      // the first component's h and v factors: 1 full chroma, 2 chroma halved both ways
    std::vector<std::uint8_t> iccProfile{};  // embedded in APP2 markers when not empty
    int iccMarkersCut = 0;     // that many of the profile's last markers left out (a damaged file)
};

void WriteJpeg(const std::string& path, const JpegPicture& picture);

}  // namespace inkband::host::testing
