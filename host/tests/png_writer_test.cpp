/*
 * Writes small PNG files through both entry points, a whole RGB buffer and a callback that fills
 * one grey row at a time, and compares the pixels read back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inkband/png_writer.h"
#include "rgb_image.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

// Grey and RGB, from memory and row by row, read back by libpng itself.
TEST(PngWriter, GreyAndRgbReadBackAsWritten) {
    ScratchDirectory directory;
    const std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60};
    WritePng(directory.File("rgb.png"), 2, 1, 3, rgb);
    EXPECT_EQ(ReadPngImage(directory.File("rgb.png")).pixels, rgb);

    WritePngRows(directory.File("grey.png"), 2, 2, 1, [](int y, std::uint8_t* row) {
        row[0] = static_cast<std::uint8_t>(y * 100);
        row[1] = 255;
    });
    const RgbImage grey = ReadPngImage(directory.File("grey.png"));
    EXPECT_EQ(grey.width, 2);
    // ReadPngImage gives three components a pixel, so row 1's grey levels 100 and 255 come back as
    // two equal triples.
    EXPECT_EQ(grey.pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 100, 100, 100, 255, 255, 255}));
}

}  // namespace
}  // namespace inkband::host::testing
