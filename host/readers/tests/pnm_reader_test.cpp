#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "inkband/readers/document.h"
#include "scratch_files.h"

namespace inkband::host::testing {
namespace {

// Every kind, plain and raw, as a 2 x 1 image: bitmaps and grey maps stay
// grey, pixmaps are RGB, samples scaled from their maxval and rounded.
TEST(PnmReader, EveryKindAsGreyOrRgb) {
    struct Case {
        const char* name;
        std::string file;
        PixelFormat format;
        std::vector<std::uint8_t> read;
    };
    const Case cases[] = {
        {"plain bitmap, digits run together", "P1\n# comment\n2 1\n10", PixelFormat::Grey, {0, 255}},
        {"plain grey, maxval 15", "P2 2 1 15\n0 7\n", PixelFormat::Grey, {0, 119}},
        {"plain colour", "P3\n2 1\n255\n255 0 0  0 0 255\n", PixelFormat::Rgb, {255, 0, 0, 0, 0, 255}},
        {"raw bitmap", std::string("P4\n2 1\n") + '\x40', PixelFormat::Grey, {255, 0}},
        {"raw grey", std::string("P5 2 1 255\n\x00\x80", 13), PixelFormat::Grey, {0, 128}},
        {"raw grey 16-bit", std::string("P5\n2 1\n65535\n\xFF\xFF\x80\x00", 18), PixelFormat::Grey, {255, 128}},
        {"raw colour", "P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06", PixelFormat::Rgb, {1, 2, 3, 4, 5, 6}},
        {"raw colour 12-bit", std::string("P6 1 1 4095\n\x0F\xFF\x08\x00\x00\x00", 18), PixelFormat::Rgb, {255, 128, 0}},
    };
    ScratchDirectory directory;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = directory.File("image");  // no extension: the content decides
        WriteFile(path, test.file);
        const std::unique_ptr<Document> document = OpenDocument(path);
        EXPECT_EQ(document->Format(), DocumentFormat::Pnm);
        EXPECT_EQ(document->PageCount(), 1);
        const std::unique_ptr<PageReader> page = document->OpenPage(0);
        EXPECT_EQ(page->Info().width * page->Info().height * ChannelCount(test.format), static_cast<int>(test.read.size()));
        EXPECT_EQ(page->Info().format, test.format);
        EXPECT_EQ(page->Info().dpiX, 0);
        EXPECT_EQ(ReadAllRows(*page), test.read);
    }
}

// A page larger than the file buffer streams row by row: each row arrives as
// it was written, across the buffer's edges.
TEST(PnmReader, RowsStreamAcrossTheBuffer) {
    const int width = 700, height = 300;  // 630 000 bytes, several buffers
    std::string file = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    file.append(pixels.begin(), pixels.end());
    ScratchDirectory directory;
    WriteFile(directory.File("big.ppm"), file);
    const std::unique_ptr<PageReader> page = OpenDocument(directory.File("big.ppm"))->OpenPage(0);
    std::vector<std::uint8_t> read(pixels.size());
    for (int y = 0; y < height; y += 7) {
        const int rows = std::min(7, height - y);
        page->ReadRows(rows, read.data() + static_cast<std::size_t>(y) * width * 3);
    }
    EXPECT_EQ(read, pixels);
}

}  // namespace
}  // namespace inkband::host::testing
