/*
 * Writes PNGs of various colour types and bit depths, reads them back through OpenDocument and
 * compares the bytes exactly, as PNG is lossless. The first test checks that samples become 8-bit
 * grey or RGB with transparency laid on white; the second, that an interlaced file gives the same
 * rows as a plain one, pulled in uneven pieces.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "inkband/readers/document.h"
#include "scratch_files.h"
#include "write_png.h"

namespace inkband::host::testing {
namespace {

// PNG stores 16-bit samples high byte first whatever the machine, so the bytes are split by
// shifting and not copied from memory: 0x01FF becomes 01 FF.
std::vector<std::uint8_t> BigEndian16(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t sample : samples) {
        bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    }
    return bytes;
}

TEST(PngReader, EveryDepthAndColourTypeAsGreyOrRgbOnWhite) {
    struct Case {
        const char* name;
        PngPicture picture;
        PixelFormat format;
        std::vector<std::uint8_t> read;
    };
    // Small depths are spread over the full range, 2-bit values 0 to 3 becoming 0, 85, 170 and
    // 255. The palette rows 0x01 0x20 hold the indices 0, 1, 2 and a padding nibble: opaque red
    // stays, fully transparent green turns white, and blue at alpha 128 becomes 127, 127, 255.
    // Alpha never reaches the caller; it only decides the mix with white.
    const Case cases[] = {
        {"RGB 16-bit, rounded",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 16,
          .rows = BigEndian16({0xFFFF, 0, 0x8080, 0x01FF, 0x0180, 0})},
         PixelFormat::Rgb,
         {255, 0, 128, 2, 1, 0}},
        {"RGBA 16-bit",
         {.width = 1, .height = 1, .colourType = PNG_COLOR_TYPE_RGB_ALPHA, .bitDepth = 16,
          .rows = BigEndian16({0, 0, 0xFFFF, 0x8080})},
         PixelFormat::Rgb,
         {127, 127, 255}},
        {"grey 1-bit",
         {.width = 8, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1, .rows = {0b10110000}},
         PixelFormat::Grey,
         {255, 0, 255, 255, 0, 0, 0, 0}},
        {"grey 2-bit",
         {.width = 4, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 2, .rows = {0b00011011}},
         PixelFormat::Grey,
         {0, 85, 170, 255}},
        {"grey 16-bit",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16,
          .rows = BigEndian16({0xFFFF, 0x01FF})},
         PixelFormat::Grey,
         {255, 2}},
        {"grey and alpha",
         {.width = 2, .height = 1, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .bitDepth = 8, .rows = {0, 128, 0, 0}},
         PixelFormat::Grey,
         {127, 255}},
        {"palette 4-bit with alpha",
         {.width = 3, .height = 1, .colourType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 4, .rows = {0x01, 0x20},
          .palette = {255, 0, 0, 0, 255, 0, 0, 0, 255}, .paletteAlpha = {255, 0, 128}},
         PixelFormat::Rgb,
         {255, 0, 0, 255, 255, 255, 127, 127, 255}},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = directory.File("image.png");
        WritePng(path, test.picture);
        auto document = OpenDocument(path);
        EXPECT_EQ(document->Format(), DocumentFormat::Png);
        auto page = document->OpenPage(0);
        // Grey pictures, with or without alpha, stay one channel; palette and colour pictures come
        // as RGB.
        EXPECT_EQ(page->Info().format, test.format);
        EXPECT_EQ(page->Info().width, test.picture.width);
        EXPECT_EQ(ReadAllRows(*page), test.read);
    }
}

TEST(PngReader, InterlacedReadsAsPlainAndResolutionInDpi) {
    // 13 x 11 is no multiple of the 8 x 8 pattern in which PNG interlaces, so the passes also meet
    // incomplete blocks at the right and bottom.
    PngPicture picture{.width = 13, .height = 11, .colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 8};
    // Steps of 7 modulo 256 make neighbouring pixels and rows differ, so a shifted or swapped row
    // cannot pass.
    for (int i = 0; i < 13 * 11 * 3; ++i) picture.rows.push_back(static_cast<std::uint8_t>(i * 7));
    picture.pixelsPerMetre = 11811;  // 300 dpi
    ScratchDirectory directory;
    WritePng(directory.File("plain.png"), picture);
    // Only the flag changes between the two files, so both must read as the same picture.
    picture.interlaced = true;
    WritePng(directory.File("interlaced.png"), picture);
    for (const char* name : {"plain.png", "interlaced.png"}) {
        SCOPED_TRACE(name);
        auto page = OpenDocument(directory.File(name))->OpenPage(0);
        // PNG stores whole pixels per metre: 11811 * 0.0254 is 299.9994, not quite 300, hence the
        // tolerance.
        EXPECT_NEAR(page->Info().dpiX, 300, 0.01);
        EXPECT_NEAR(page->Info().dpiY, 300, 0.01);
        // In uneven pieces, as a printer's bands fall.
        std::vector<std::uint8_t> pixels(picture.rows.size());
        page->ReadRows(4, pixels.data());
        // The second piece begins after 4 rows of 13 RGB pixels, at byte 156, and 4 + 7 takes up
        // all 11 rows.
        page->ReadRows(7, pixels.data() + 4 * 13 * 3);
        EXPECT_EQ(pixels, picture.rows);
    }
}

}  // namespace
}  // namespace inkband::host::testing
