#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "inkband/readers/document.h"
#include "scratch_files.h"
#include "write_pdf.h"

namespace inkband::host::testing {
namespace {

// A red rectangle 72 points in from the left and bottom, 144 x 72, and a
// blue triangle whose slanted edges are antialiased.
const std::string kDrawing = "1 0 0 rg 72 72 144 72 re f 0 0 1 rg 10 10 m 200 150 l 30 200 l f";

// Pages 0 and 2 carry the drawing, page 2 turned; page 1 is blank and serves only the size checks.
// The tests rely on this order.
std::string WriteDrawing(const ScratchDirectory& directory) {
    const std::string path = directory.File("drawing.pdf");
    WriteFile(path, MakePdf({{288, 216, kDrawing, 0}, {612, 792, "", 0}, {288, 216, kDrawing, 90}}));
    return path;
}

TEST(PdfReader, PageSizesInPointsBeforeRendering) {
    ScratchDirectory directory;
    auto document = OpenDocument(WriteDrawing(directory));
    EXPECT_EQ(document->Format(), DocumentFormat::Pdf);
    ASSERT_EQ(document->PageCount(), 3);
    struct Case {
        int page;
        double dpi;
        double widthPoints, heightPoints;
        int width, height;
    };
    // Pixels are points * dpi / 72: page 1 is 612 * 600 / 72 = 5100 wide, and the turned page 216
    // * 100 / 72 = 300. widthPoints and heightPoints are those of the page as seen, after the
    // turn.
    const Case cases[] = {
        {0, 72, 288, 216, 288, 216},
        {1, 600, 612, 792, 5100, 6600},
        {2, 100, 216, 288, 300, 400},  // turned by /Rotate 90
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.page);
        auto page = document->OpenPage(test.page, {.renderDpi = test.dpi});
        const PageInfo& info = page->Info();
        EXPECT_EQ(info.widthPoints, test.widthPoints);
        EXPECT_EQ(info.heightPoints, test.heightPoints);
        EXPECT_EQ(info.width, test.width);
        EXPECT_EQ(info.height, test.height);
        EXPECT_EQ(info.dpiX, test.dpi);
        EXPECT_EQ(info.format, PixelFormat::Rgb);
    }
    // Pages count from 0, so index 3 is the first one past the end. A bad index and a bad
    // resolution are the caller's mistakes and raise standard exceptions, not ReadError.
    EXPECT_THROW(document->OpenPage(3), std::out_of_range);
    EXPECT_THROW(document->OpenPage(0, {.renderDpi = 0}), std::invalid_argument);
}

TEST(PdfReader, RendersWhatThePageDraws) {
    ScratchDirectory directory;
    // At 72 dpi a point is a pixel, so the drawing's coordinates can be used directly, with y
    // flipped: PDF counts from the bottom, rows from the top.
    auto page = OpenDocument(WriteDrawing(directory))->OpenPage(0, {.renderDpi = 72});
    const std::vector<std::uint8_t> pixels = ReadAllRows(*page);
    const auto at = [&](int x, int y) {
        // 288 is the page width in pixels and 3 the RGB bytes: (200, 130) starts at byte (130 *
        // 288 + 200) * 3 = 112920.
        const std::size_t i = (static_cast<std::size_t>(y) * 288 + static_cast<std::size_t>(x)) * 3;
        return std::vector<std::uint8_t>(pixels.begin() + static_cast<std::ptrdiff_t>(i),
                                         pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
    };
    const std::vector<std::uint8_t> red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};
    EXPECT_EQ(at(200, 130), red);    // inside the rectangle: x 72..216, rows 72..144 from the top
    EXPECT_EQ(at(250, 130), white);  // right of it
    EXPECT_EQ(at(200, 60), white);   // above it
    EXPECT_EQ(at(200, 150), white);  // below it
    EXPECT_EQ(at(100, 100), blue);   // inside the triangle, drawn over the rectangle
}

TEST(PdfReader, StripsAddUpToTheWholePage) {
    ScratchDirectory directory;
    auto document = OpenDocument(WriteDrawing(directory));
    for (const auto& [pageIndex, grey] : {std::pair{0, false}, {2, false}, {0, true}, {2, true}}) {
        SCOPED_TRACE(::testing::Message() << "page " << pageIndex << (grey ? " in grey" : " in RGB"));
        auto whole = document->OpenPage(pageIndex, {.renderDpi = 150, .renderStripRows = 100000, .renderGrey = grey});
        auto strips = document->OpenPage(pageIndex, {.renderDpi = 150, .renderStripRows = 7, .renderGrey = grey});
        const std::vector<std::uint8_t> expected = ReadAllRows(*whole);
        // Pulled in pieces that straddle the strips.
        std::vector<std::uint8_t> pixels(expected.size());
        const auto rowBytes = static_cast<std::size_t>(strips->Info().width) * (grey ? 1 : 3);
        for (int row = 0; row < strips->Info().height;) {
            const int count = std::min(5, strips->Info().height - row);
            strips->ReadRows(count, pixels.data() + static_cast<std::size_t>(row) * rowBytes);
            row += count;
        }
        EXPECT_TRUE(pixels == expected);
        EXPECT_NE(std::count_if(expected.begin(), expected.end(), [](std::uint8_t v) { return v < 128; }), 0);  // something was drawn
    }
}

// Pages asked for in grey are drawn in grey by poppler. Where the page is
// grey (grey and equal RGB fills, antialiased edges, a turn, a frame) its
// bytes are exactly each RGB pixel's three equal components, so that a grey
// page prints as its RGB rendering did; a colour becomes the grey of its
// luminance, so that red on a printer of black ink alone is a dark grey
// rather than paper.
TEST(PdfReader, GreyPagesAreDrawnInGrey) {
    ScratchDirectory directory;
    const std::string path = directory.File("greys.pdf");
    const std::string greys =
        "0.5 g 20 20 100 60 re f 0.2 0.2 0.2 rg 30 100 m 250 200 l 60 190 l f 0 G 3 w 10 10 m 200 40 150 180 270 100 c S "
        "0.75 0.75 0.75 RG 1.5 w 140 20 m 280 150 l S";
    WriteFile(path, MakePdf({{288, 216, greys, 0}, {288, 216, greys, 90}, {288, 216, kDrawing, 0}}));
    auto document = OpenDocument(path);
    struct Case {
        int page;
        PageOptions options;
    };
    const Case cases[] = {
        {0, {.renderDpi = 100}},
        {1, {.renderDpi = 72}},
        {0, {.renderStripRows = 9, .renderFrame = PageOptions::RenderFrame{150, 120, 90, 12, 30, 300, 400}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << test.page << " at " << test.options.renderDpi);
        PageOptions greyOptions = test.options;
        greyOptions.renderGrey = true;
        auto grey = document->OpenPage(test.page, greyOptions);
        auto rgb = document->OpenPage(test.page, test.options);
        EXPECT_EQ(grey->Info().format, PixelFormat::Grey);
        ASSERT_EQ(grey->Info().width, rgb->Info().width);
        ASSERT_EQ(grey->Info().height, rgb->Info().height);
        const std::vector<std::uint8_t> greyPixels = ReadAllRows(*grey);
        const std::vector<std::uint8_t> rgbPixels = ReadAllRows(*rgb);
        ASSERT_EQ(greyPixels.size() * 3, rgbPixels.size());
        int unequal = 0, differ = 0, edges = 0;
        for (std::size_t i = 0; i < greyPixels.size(); ++i) {
            const std::uint8_t* pixel = rgbPixels.data() + i * 3;
            unequal += pixel[0] != pixel[1] || pixel[1] != pixel[2] ? 1 : 0;
            differ += greyPixels[i] != pixel[0] ? 1 : 0;
            edges += pixel[0] != 0 && pixel[0] != 255 && pixel[0] != 127 && pixel[0] != 128 && pixel[0] != 191 &&
                             pixel[0] != 51
                         ? 1
                         : 0;
        }
        EXPECT_EQ(unequal, 0);
        EXPECT_EQ(differ, 0);
        EXPECT_GT(edges, 50);  // antialiased edges were compared too
    }
    auto colours = document->OpenPage(2, {.renderDpi = 72, .renderGrey = true});
    const std::vector<std::uint8_t> pixels = ReadAllRows(*colours);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 288 + static_cast<std::size_t>(x)]; };
    EXPECT_NEAR(at(200, 130), 0.3 * 255, 2);   // red
    EXPECT_NEAR(at(100, 100), 0.11 * 255, 2);  // blue
    EXPECT_EQ(at(250, 130), 255);              // paper
}

// A frame renders the page at its resolutions and turn and keeps its crop:
// every pixel away from the square's edges is black exactly where the
// frame's mapping back onto the upright page says. The square sits in the
// top left corner, so that each turn puts it in another corner.
TEST(PdfReader, RenderFramesScaleTurnAndCrop) {
    ScratchDirectory directory;
    const std::string path = directory.File("corner.pdf");
    constexpr double kWidth = 288, kHeight = 216, kSide = 40;
    WriteFile(path, MakePdf({{kWidth, kHeight, "0 g 0 176 40 40 re f", 0}}));
    auto document = OpenDocument(path);
    const PageOptions::RenderFrame frames[] = {
        {72, 72, 0, 0, 0, 288, 216},     {144, 72, 0, 30, 6, 200, 150}, {72, 72, 90, 0, 0, 216, 288},
        {72, 144, 90, 10, 300, 150, 276}, {100, 50, 180, 100, 4, 290, 140}, {72, 72, 270, 0, 0, 216, 288},
        {36, 96, 270, 20, 0, 88, 384},
    };
    for (const PageOptions::RenderFrame& frame : frames) {
        SCOPED_TRACE(::testing::Message() << "turn " << frame.rotation << " at " << frame.dpiX << " x " << frame.dpiY);
        auto page = document->OpenPage(0, {.renderFrame = frame});
        ASSERT_EQ(page->Info().width, frame.width);
        ASSERT_EQ(page->Info().height, frame.height);
        EXPECT_EQ(page->Info().dpiX, frame.dpiX);
        EXPECT_EQ(page->Info().dpiY, frame.dpiY);
        const std::vector<std::uint8_t> pixels = ReadAllRows(*page);
        int black = 0, wrong = 0;
        for (int j = 0; j < frame.height; ++j) {
            for (int i = 0; i < frame.width; ++i) {
                // The pixel's centre in points of the turned page, then of the upright one.
                const double x = (frame.x + i + 0.5) * 72 / frame.dpiX, y = (frame.y + j + 0.5) * 72 / frame.dpiY;
                double u = x, v = y;
                if (frame.rotation == 90) u = kWidth - y, v = x;
                if (frame.rotation == 180) u = kWidth - x, v = kHeight - y;
                if (frame.rotation == 270) u = y, v = kHeight - x;
                const double margin = 72.0 / std::min(frame.dpiX, frame.dpiY);
                if (std::abs(u - kSide) < margin || std::abs(v - kSide) < margin) continue;
                const bool inSquare = u < kSide && v < kSide;
                const std::uint8_t value = pixels[(static_cast<std::size_t>(j) * static_cast<std::size_t>(frame.width) +
                                                   static_cast<std::size_t>(i)) * 3];
                black += inSquare ? 1 : 0;
                wrong += (inSquare ? value != 0 : value != 255) ? 1 : 0;
            }
        }
        EXPECT_GT(black, 100);
        EXPECT_EQ(wrong, 0);
    }
    // Frames off the page, turned by other than a quarter, or empty are the caller's mistake.
    for (const PageOptions::RenderFrame& bad : {PageOptions::RenderFrame{72, 72, 0, 0, 0, 300, 216},
                                                PageOptions::RenderFrame{72, 72, 45, 0, 0, 10, 10},
                                                PageOptions::RenderFrame{72, 72, 0, -1, 0, 10, 10},
                                                PageOptions::RenderFrame{72, 0, 0, 0, 0, 10, 10},
                                                PageOptions::RenderFrame{72, 72, 90, 0, 0, 0, 10}}) {
        EXPECT_THROW(document->OpenPage(0, {.renderFrame = bad}), std::invalid_argument);
    }
}

}  // namespace
}  // namespace inkband::host::testing
