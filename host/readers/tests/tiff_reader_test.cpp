/*
 * Writes TIFFs with libtiff in many sample layouts, reads them back through OpenDocument and
 * compares the bytes exactly. The first test takes one single-page picture per layout, covering
 * both direct scanline reading and the way through libtiff's RGBA interface. The second writes
 * several directories into one file and reads them as independent pages.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "inkband/readers/document.h"
#include "scratch_files.h"
#include "write_tiff.h"

namespace inkband::host::testing {
namespace {

// libtiff takes 16-bit samples in the machine's own byte order and sees to the file's order
// itself, so the memory is copied as it is, unlike the fixed high-byte-first order of PNG.
std::vector<std::uint8_t> Native16(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A TIFF colour map holds all reds, then all greens, then all blues, 256 of each for 8-bit
// indices, so green of entry 2 sits at 258. Entries left at zero are black, which the palette case
// uses for index 0.
std::vector<std::uint16_t> ColourMapWithRedAt1() {
    std::vector<std::uint16_t> map(3 * 256, 0);
    map[1] = 65535;                 // red of entry 1
    map[256 + 2] = 65535;           // green of entry 2
    return map;
}

TEST(TiffReader, EverySampleLayout) {
    struct Case {
        const char* name;
        TiffPicture picture;
        bool cmykAsRgb;
        PixelFormat format;
        std::vector<std::uint8_t> read;
    };
    // 20 x 18 pixels in tiles of 16 need two tiles across and two down, with the right and bottom
    // ones only partly filled. The changing bytes reveal a tile put in the wrong place.
    std::vector<std::uint8_t> tiledPixels;
    for (int i = 0; i < 20 * 18 * 3; ++i) tiledPixels.push_back(static_cast<std::uint8_t>(i * 13));
    // Min-is-white samples are inverted, 200 becoming 255 - 200 = 55, and so are bilevel bits. The
    // two RGBA cases store the same half-covered blue, as 255 straight and as 128 premultiplied,
    // and must both give 127, 127, 255. Grey 4-bit packs two pixels into 0x0F, 0 and 15, and comes
    // back as RGB because it takes the RGBA route. The half turn swaps the two pixels but keeps
    // the channel order within each.
    const Case cases[] = {
        {"RGB", {.width = 2, .height = 1, .rows = {1, 2, 3, 4, 5, 6}}, false, PixelFormat::Rgb, {1, 2, 3, 4, 5, 6}},
        {"RGBA straight",
         {.width = 1, .height = 1, .samplesPerPixel = 4, .extraSamples = {EXTRASAMPLE_UNASSALPHA}, .rows = {0, 0, 255, 128}},
         false, PixelFormat::Rgb, {127, 127, 255}},
        {"RGBA premultiplied",
         {.width = 1, .height = 1, .samplesPerPixel = 4, .extraSamples = {EXTRASAMPLE_ASSOCALPHA}, .rows = {0, 0, 128, 128}},
         false, PixelFormat::Rgb, {127, 127, 255}},
        {"RGB 16-bit", {.width = 1, .height = 1, .bitsPerSample = 16, .rows = Native16({65535, 0x01FF, 0})}, false,
         PixelFormat::Rgb, {255, 2, 0}},
        {"grey min-is-black",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_MINISBLACK, .samplesPerPixel = 1, .rows = {0, 200}},
         false, PixelFormat::Grey, {0, 200}},
        {"grey min-is-white",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_MINISWHITE, .samplesPerPixel = 1, .rows = {0, 200}},
         false, PixelFormat::Grey, {255, 55}},
        {"grey 16-bit",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_MINISBLACK, .bitsPerSample = 16, .samplesPerPixel = 1,
          .rows = Native16({65535, 0x01FF})},
         false, PixelFormat::Grey, {255, 2}},
        {"bilevel min-is-white",
         {.width = 4, .height = 1, .photometric = PHOTOMETRIC_MINISWHITE, .bitsPerSample = 1, .samplesPerPixel = 1,
          .rows = {0b10100000}},
         false, PixelFormat::Grey, {0, 255, 0, 255}},
        {"bilevel min-is-black",
         {.width = 4, .height = 1, .photometric = PHOTOMETRIC_MINISBLACK, .bitsPerSample = 1, .samplesPerPixel = 1,
          .rows = {0b10100000}},
         false, PixelFormat::Grey, {255, 0, 255, 0}},
        {"grey 4-bit, through RGBA",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_MINISBLACK, .bitsPerSample = 4, .samplesPerPixel = 1,
          .rows = {0x0F}},
         false, PixelFormat::Rgb, {0, 0, 0, 255, 255, 255}},
        {"palette",
         {.width = 3, .height = 1, .photometric = PHOTOMETRIC_PALETTE, .samplesPerPixel = 1, .rows = {1, 2, 0},
          .colourMap = ColourMapWithRedAt1()},
         false, PixelFormat::Rgb, {255, 0, 0, 0, 255, 0, 0, 0, 0}},
        {"CMYK as ink",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_SEPARATED, .samplesPerPixel = 4,
          .rows = {255, 0, 0, 0, 10, 20, 30, 40}},
         false, PixelFormat::Cmyk, {255, 0, 0, 0, 10, 20, 30, 40}},
        {"CMYK as RGB",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_SEPARATED, .samplesPerPixel = 4,
          .rows = {255, 0, 0, 0, 0, 0, 0, 255}},
         true, PixelFormat::Rgb, {0, 255, 255, 0, 0, 0}},
        {"tiled, through RGBA", {.width = 20, .height = 18, .rows = tiledPixels, .tileSize = 16}, false,
         PixelFormat::Rgb, tiledPixels},
        {"turned 180 degrees", {.width = 2, .height = 1, .rows = {1, 2, 3, 4, 5, 6}, .orientation = 3}, false,
         PixelFormat::Rgb, {4, 5, 6, 1, 2, 3}},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = directory.File("image.tif");
        WriteTiff(path, {test.picture});
        auto document = OpenDocument(path);
        EXPECT_EQ(document->Format(), DocumentFormat::Tiff);
        // cmykAsRgb matters for the separated pictures: off, the ink values pass through unchanged
        // as four channels; on, full black ink becomes 0, 0, 0.
        auto page = document->OpenPage(0, {.cmykAsRgb = test.cmykAsRgb});
        EXPECT_EQ(page->Info().format, test.format);
        // Holds for all cases because the only orientation used is a half turn, which keeps width
        // and height in place.
        EXPECT_EQ(page->Info().width, test.picture.width);
        EXPECT_EQ(ReadAllRows(*page), test.read);
    }
}

TEST(TiffReader, EveryDirectoryIsAPageWithItsOwnSizeAndResolution) {
    std::vector<TiffPicture> pages;
    for (int i = 1; i <= 3; ++i) {
        // Page number i is i pixels wide, filled with the value i and set to 100 * i dpi, so a
        // mix-up of pages shows in the size, the resolution and the pixels alike.
        pages.push_back({.width = i, .height = 3, .photometric = PHOTOMETRIC_MINISBLACK, .samplesPerPixel = 1,
                         .rows = std::vector<std::uint8_t>(static_cast<std::size_t>(3 * i), static_cast<std::uint8_t>(i)),
                         .dpi = 100.0f * static_cast<float>(i)});
    }
    ScratchDirectory directory;
    WriteTiff(directory.File("pages.tif"), pages);
    auto document = OpenDocument(directory.File("pages.tif"));
    ASSERT_EQ(document->PageCount(), 3);
    // Opened side by side, read last first.
    std::vector<std::unique_ptr<PageReader>> readers;
    // A libtiff handle has one current directory, so readers sharing a handle would move it under
    // one another. Opening all three before reading any makes such interference visible.
    for (int i = 0; i < 3; ++i) readers.push_back(document->OpenPage(i));
    for (int i = 2; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readers[static_cast<std::size_t>(i)]->Info().width, i + 1);
        EXPECT_EQ(readers[static_cast<std::size_t>(i)]->Info().dpiY, 100 * (i + 1));
        // Index i holds page i + 1: the last one is 3 x 3, nine bytes of value 3.
        EXPECT_EQ(ReadAllRows(*readers[static_cast<std::size_t>(i)]),
                  std::vector<std::uint8_t>(static_cast<std::size_t>(3 * (i + 1)), static_cast<std::uint8_t>(i + 1)));
    }
    // Three directories give the indices 0 to 2; the next one is the caller's mistake and no
    // ReadError.
    EXPECT_THROW(document->OpenPage(3), std::out_of_range);
}

}  // namespace
}  // namespace inkband::host::testing
