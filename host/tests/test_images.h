// Images and scratch directories for the host's and the tool's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rgb_image.h"
#include "scratch_directory.h"

namespace inkband::host::testing {

// A page that reaches every level of every plane: colour and grey gradients
// with noise, a run of white rows (blank bands), grey rows (black ink only)
// and full primaries.
RgbImage MakeTestPage(int width, int height, unsigned seed);

// Random colours: the dither's worst case for run-length coding.
RgbImage MakeNoise(int width, int height, unsigned seed);

// A binary PPM of the image.
std::string EncodePpm(const RgbImage& image);

}  // namespace inkband::host::testing
