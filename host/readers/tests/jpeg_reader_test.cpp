/*
 * Writes small JPEGs with WriteJpeg, reads them back through OpenDocument and OpenPage as a caller
 * would, and compares size, resolution, format and pixels. One test covers the colour conversions
 * with flat pictures, the other the EXIF turn with six flat blocks. Both go through the real
 * encoder and decoder, so bytes are compared within kTolerance, and flat areas keep the
 * compression error inside it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "inkband/readers/document.h"
#include "scratch_files.h"
#include "write_jpeg.h"

namespace inkband::host::testing {
namespace {

// JPEG is lossy: flat areas come back within a few steps.
constexpr int kTolerance = 3;

// The size check has to be an ASSERT: it leaves this function on a mismatch, before the loop
// indexes `want` by the length of `got`. Widening both bytes to int lets the difference go
// negative before std::abs.
void ExpectNear(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_LE(std::abs(int{got[i]} - int{want[i]}), kTolerance) << "byte " << i;
    }
}

std::vector<std::uint8_t> Flat(int pixels, const std::vector<std::uint8_t>& pixel) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < pixels; ++i) all.insert(all.end(), pixel.begin(), pixel.end());
    return all;
}

TEST(JpegReader, GreyStaysGreyColourAndCmykComeAsRgb) {
    struct Case {
        const char* name;
        int components;
        std::vector<std::uint8_t> stored;  // one pixel, repeated
        PixelFormat format;
        std::vector<std::uint8_t> read;
    };
    // Half black, traced: the stored 128 is 127 of ink, so green and blue come out as 255 - 127 =
    // 128, while full cyan holds red at 0.
    const Case cases[] = {
        {"grey", 1, {100}, PixelFormat::Grey, {100}},
        {"RGB", 3, {200, 50, 20}, PixelFormat::Rgb, {200, 50, 20}},
        // Stored as inverted ink (0 full), the convention of CMYK JPEGs: full
        // cyan, then cyan with half black.
        {"CMYK cyan", 4, {0, 255, 255, 255}, PixelFormat::Rgb, {0, 255, 255}},
        {"CMYK cyan half black", 4, {0, 255, 255, 128}, PixelFormat::Rgb, {0, 128, 128}},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case overwrites the same file; the document and page of the case before are gone by
        // then, as they live inside the loop body.
        const std::string path = directory.File("photo.jpg");
        WriteJpeg(path, {.width = 16, .height = 16, .components = test.components, .pixels = Flat(256, test.stored),
                         .dpi = 300});
        auto document = OpenDocument(path);
        EXPECT_EQ(document->Format(), DocumentFormat::Jpeg);
        EXPECT_EQ(document->PageCount(), 1);
        auto page = document->OpenPage(0);
        EXPECT_EQ(page->Info().format, test.format);
        EXPECT_EQ(page->Info().width, 16);
        EXPECT_EQ(page->Info().dpiX, 300);
        ExpectNear(ReadAllRows(*page), Flat(256, test.read));
    }
}

TEST(JpegReader, ExifOrientationTurnsThePicture) {
    // Six 8 x 8 blocks, stored as  a b c  over  d e f.
    const std::uint8_t level[] = {20, 60, 100, 140, 180, 220};
    std::vector<std::uint8_t> stored;
    for (int y = 0; y < 16; ++y) {
        // Row y / 8 and column x / 8 pick the block: y = 8, x = 16 gives level[1 * 3 + 2], which
        // is 220, block f.
        for (int x = 0; x < 24; ++x) stored.push_back(level[(y / 8) * 3 + x / 8]);
    }
    struct Case {
        int orientation;
        bool bigEndian;
        std::vector<std::string> blocks;  // as seen, a letter a block
    };
    // A quarter turn (6 and 8) makes the picture two blocks wide and three high, so a reader that
    // moved pixels but kept the stored size fails too.
    const Case cases[] = {
        {0, true, {"abc", "def"}},  // no EXIF block at all
        {1, true, {"abc", "def"}},
        {3, false, {"fed", "cba"}},
        {6, true, {"da", "eb", "fc"}},
        {8, false, {"cf", "be", "ad"}},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.orientation);
        const std::string path = directory.File("turned.jpg");
        WriteJpeg(path, {.width = 24, .height = 16, .components = 1, .pixels = stored,
                         .exifOrientation = test.orientation, .exifBigEndian = test.bigEndian, .dpi = 0});
        // The document is a temporary that dies at the end of this statement, so the page has to
        // go on working without it.
        auto page = OpenDocument(path)->OpenPage(0);
        const int width = static_cast<int>(test.blocks[0].size()) * 8;
        // ASSERT, because `width` is the row stride for the pixel lookups below.
        ASSERT_EQ(page->Info().width, width);
        ASSERT_EQ(page->Info().height, static_cast<int>(test.blocks.size()) * 8);
        EXPECT_EQ(page->Info().dpiX, 0);
        const std::vector<std::uint8_t> pixels = ReadAllRows(*page);
        for (std::size_t by = 0; by < test.blocks.size(); ++by) {
            for (std::size_t bx = 0; bx < test.blocks[by].size(); ++bx) {
                // The middle of a block lies farthest from its edges, where compression blurs
                // neighbours. For by = 1, bx = 2 and width 24 it is (8 + 4) * 24 + 16 + 4 = 308:
                // row 12, column 20.
                const std::size_t centre = (by * 8 + 4) * static_cast<std::size_t>(width) + bx * 8 + 4;
                EXPECT_NEAR(pixels[centre], level[test.blocks[by][bx] - 'a'], kTolerance) << by << ", " << bx;
            }
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
