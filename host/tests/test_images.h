// Images and scratch directories for the host's and the tool's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/rgb_image.h"

namespace inkband::host::testing {

// A page that reaches every level of every plane: colour and grey gradients
// with noise, a run of white rows (blank bands), grey rows (black ink only)
// and full primaries.
RgbImage MakeTestPage(int width, int height, unsigned seed);

// Random colours: the dither's worst case for run-length coding.
RgbImage MakeNoise(int width, int height, unsigned seed);

// A binary PPM of the image.
std::string EncodePpm(const RgbImage& image);

// A fresh directory, removed with its content at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace inkband::host::testing
