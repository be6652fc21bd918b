// Printing onto paper, end to end: documents and photos of every format the
// tool reads, printed onto A4 and Letter, each stream valid, previewed as the
// whole sheet, with the content where the placement puts it, the right way
// up, and white around it; and the dry run reporting the same placement.
//
// Every content is black with a cyan band across its top quarter: both print
// as solid ink in the draft mode, the band shows which way the content was
// turned, and the black runs to the content's edges, so that the preview's
// inked box is the content's box on the paper.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rgb_image.h"
#include "run_inkband.h"
#include "test_images.h"
#include "write_jpeg.h"
#include "write_pdf.h"
#include "write_png.h"
#include "write_tiff.h"

namespace inkband::cli::testing {
namespace {

using host::testing::ScratchDirectory;
using host::testing::WriteFile;

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << box.width << " x " << box.height << " at (" << box.x << ", " << box.y << ")";
}

bool Near(const Box& a, const Box& b, int tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.x + a.width - b.x - b.width) <= tolerance &&
           std::abs(a.y + a.height - b.y - b.height) <= tolerance;
}

// The content: RGB rows, the top quarter cyan and the rest black.
std::vector<std::uint8_t> BandedRgb(int width, int height) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        const bool band = y < height / 4;
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(),
                       {0, static_cast<std::uint8_t>(band ? 255 : 0), static_cast<std::uint8_t>(band ? 255 : 0)});
    }
    return rgb;
}

enum class Format { Pdf, Jpeg, Png16, CmykTiff, Pnm };

// A PDF of two pages: 300 x 200 pt, which fits any paper, and 1000 x 1400
// pt, which is shrunk onto it.
std::string BandedPdf() {
    std::vector<host::testing::PdfPage> pages;
    for (const auto& [width, height] : {std::pair{300, 200}, std::pair{1000, 1400}}) {
        std::ostringstream content;
        content << "0 0 0 rg 0 0 " << width << ' ' << height << " re f 0 1 1 rg 0 " << height * 3 / 4 << ' ' << width
                << ' ' << height / 4 << " re f";
        pages.push_back({static_cast<double>(width), static_cast<double>(height), content.str(), 0});
    }
    return host::testing::MakePdf(pages);
}

// Writes the content as a file of the format, `width` x `height` pixels at
// `dpi` (0: none recorded).
void WriteContent(const std::string& path, Format format, int width, int height, int dpi) {
    const std::vector<std::uint8_t> rgb = BandedRgb(width, height);
    switch (format) {
        case Format::Pdf: WriteFile(path, BandedPdf()); return;
        case Format::Jpeg:
            host::testing::WriteJpeg(path, {.width = width, .height = height, .pixels = rgb, .dpi = dpi});
            return;
        case Format::Png16: {
            std::vector<std::uint8_t> rows;
            for (const std::uint8_t value : rgb) rows.insert(rows.end(), {value, value});  // value * 257, big-endian
            host::testing::WritePng(path, {.width = width,
                                           .height = height,
                                           .colourType = PNG_COLOR_TYPE_RGB,
                                           .bitDepth = 16,
                                           .rows = rows,
                                           .pixelsPerMetre = static_cast<unsigned>(dpi / 0.0254 + 0.5)});
            return;
        }
        case Format::CmykTiff: {
            std::vector<std::uint8_t> cmyk;
            for (std::size_t i = 0; i < rgb.size(); i += 3) {
                const bool cyan = rgb[i + 1] == 255;
                cmyk.insert(cmyk.end(), {static_cast<std::uint8_t>(cyan ? 255 : 0), 0, 0,
                                         static_cast<std::uint8_t>(cyan ? 0 : 255)});
            }
            host::testing::WriteTiff(path, {{.width = width,
                                             .height = height,
                                             .photometric = PHOTOMETRIC_SEPARATED,
                                             .samplesPerPixel = 4,
                                             .rows = cmyk,
                                             .dpi = static_cast<float>(dpi)}});
            return;
        }
        case Format::Pnm: {
            host::testing::RgbImage image(width, height);
            image.pixels = rgb;
            WriteFile(path, host::testing::EncodePpm(image));
            return;
        }
    }
}

// Where a printed page's content should be, worked out by hand from the
// paper's pixels, the content's size and the fitting; and whether its top
// should lie along the paper's left edge.
struct ExpectedPage {
    int page;  // of the stream, from 1
    Box box;
    bool turned;
};

struct Case {
    const char* name;
    Format format;
    const char* file;
    int width, height, dpi;  // of the content; PDF pages have their own
    const char* paper;
    std::vector<const char*> options;
    int printerDpi;
    int paperWidth, paperHeight;  // in printer pixels
    std::vector<ExpectedPage> pages;
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// The box of every pixel that is not paper white.
Box InkedBox(const host::testing::RgbImage& image) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            if (row[3 * x] == 255 && row[3 * x + 1] == 255 && row[3 * x + 2] == 255) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The mean colour of the 9 x 9 pixels around (x, y): JPEG and dithering
// leave single pixels astray.
std::array<int, 3> MeanColour(const host::testing::RgbImage& image, int x, int y) {
    std::array<int, 3> sum{};
    int count = 0;
    for (int v = y - 4; v <= y + 4; ++v) {
        for (int u = x - 4; u <= x + 4; ++u) {
            for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += image.Row(v)[3 * u + c];
            ++count;
        }
    }
    for (int& channel : sum) channel /= count;
    return sum;
}

bool IsCyan(const std::array<int, 3>& rgb) { return rgb[0] < 80 && rgb[1] > 170 && rgb[2] > 170; }
bool IsBlack(const std::array<int, 3>& rgb) { return rgb[0] < 80 && rgb[1] < 80 && rgb[2] < 80; }

// The boxes a dry run reports, page by page.
std::vector<Box> DryRunBoxes(const std::string& report) {
    std::vector<Box> boxes;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        Box box;
        if (std::sscanf(line.c_str(), "  placed %d x %d pixels at (%d, %d)", &box.width, &box.height, &box.x, &box.y) ==
            4) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

class PaperGeometry : public ::testing::TestWithParam<Case> {};

TEST_P(PaperGeometry, ContentLandsWhereThePlacementPutsIt) {
    const Case& test = GetParam();
    ScratchDirectory directory;
    const std::string input = directory.File(test.file);
    const std::string stream = directory.File("job.prn");
    WriteContent(input, test.format, test.width, test.height, test.dpi);

    std::vector<std::string> print = {
        "print",  input,   "--paper",  test.paper, "--resolution", std::to_string(test.printerDpi),
        "--mode", "draft", "--dither", "ordered"};
    print.insert(print.end(), test.options.begin(), test.options.end());
    std::vector<std::string> dryRun = print;
    dryRun.push_back("--dry-run");
    print.insert(print.end(), {"-o", stream, "-q"});
    ASSERT_EQ(RunInkband(print), 0);

    const InkbandRun inspect = RunInkbandCapturing({"inspect", stream});
    ASSERT_EQ(inspect.code, 0) << inspect.err;
    const std::string pages = std::to_string(test.pages.size()) + (test.pages.size() == 1 ? " page" : " pages");
    EXPECT_NE(inspect.out.find(", " + pages + ", valid"), std::string::npos) << inspect.out;

    const InkbandRun dry = RunInkbandCapturing(dryRun);
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find(std::to_string(test.paperWidth) + " x " + std::to_string(test.paperHeight) + " pixels at " +
                           std::to_string(test.printerDpi)),
              std::string::npos)
        << dry.out;
    const std::vector<Box> reported = DryRunBoxes(dry.out);
    ASSERT_EQ(reported.size(), test.pages.size()) << dry.out;

    for (std::size_t p = 0; p < test.pages.size(); ++p) {
        const ExpectedPage& expected = test.pages[p];
        SCOPED_TRACE("page " + std::to_string(expected.page));
        const std::string png = directory.File("page.png");
        std::vector<std::string> preview = {"inspect",  stream,   "--png", png,      "--paper",
                                            test.paper, "--mode", "draft", "--page", std::to_string(expected.page),
                                            "-q"};
        // 300 and 600 dpi streams tell their resolution by their rows per band.
        if (test.printerDpi != 600) preview.insert(preview.end(), {"--resolution", std::to_string(test.printerDpi)});
        ASSERT_EQ(RunInkband(preview), 0);
        const host::testing::RgbImage image = host::testing::ReadPngImage(png);
        ASSERT_EQ(image.width, test.paperWidth);
        ASSERT_EQ(image.height, test.paperHeight);

        const Box inked = InkedBox(image);
        EXPECT_TRUE(Near(inked, expected.box, 2)) << "inked " << inked << ", expected " << expected.box;
        EXPECT_TRUE(Near(reported[p], inked, 2)) << "dry run reports " << reported[p] << ", inked " << inked;

        // The band at the content's top: along the top of the box, or along
        // its left edge when turned; black across the middle.
        const int centreX = inked.x + inked.width / 2, centreY = inked.y + inked.height / 2;
        const auto band = expected.turned ? MeanColour(image, inked.x + inked.width / 8, centreY)
                                          : MeanColour(image, centreX, inked.y + inked.height / 8);
        const auto body = expected.turned ? MeanColour(image, inked.x + inked.width * 5 / 8, centreY)
                                          : MeanColour(image, centreX, inked.y + inked.height * 5 / 8);
        EXPECT_TRUE(IsCyan(band)) << band[0] << " " << band[1] << " " << band[2];
        EXPECT_TRUE(IsBlack(body)) << body[0] << " " << body[1] << " " << body[2];
    }
}

// Papers in printer pixels, each side rounded to the nearest: A4 is 827 x
// 1169 at 100 dpi and 4961 x 7016 at 600; Letter 850 x 1100 and 5100 x 6600.
// The boxes: centred in the printable area, the leftover halved downwards.
// Most cases are borderless (--margins 0) with their fitting named, so that
// the boxes are the paper's alone.
const Case kCases[] = {
    // PDF pages keep their size when they fit (300 x 200 pt is 417 x 278 at
    // 100 dpi) and are shrunk to fit when not (1389 x 1944 by 827 / 1389).
    {"pdf_a4", Format::Pdf, "pages.pdf", 0, 0, 0, "a4", {"--margins", "0", "--scaling", "auto-fit"}, 100, 827, 1169,
     {{1, {205, 445, 417, 278}, false}, {2, {0, 6, 827, 1157}, false}}},
    {"pdf_page_2_letter", Format::Pdf, "pages.pdf", 0, 0, 0, "letter", {"--pages", "2", "--margins", "0", "--scaling", "auto-fit"}, 100, 850, 1100,
     {{1, {32, 0, 786, 1100}, false}}},
    // A landscape photo fits A4 larger turned: 400 x 600 by 1169 / 600.
    {"jpeg_a4_fit_turned", Format::Jpeg, "photo.jpg", 600, 400, 0, "a4", {"--fit", "--margins", "0"}, 100, 827, 1169,
     {{1, {24, 0, 779, 1169}, true}}},
    {"jpeg_letter_no_rotate", Format::Jpeg, "photo.jpg", 600, 400, 0, "letter", {"--fit", "--no-rotate", "--margins", "0"}, 100, 850, 1100,
     {{1, {0, 266, 850, 567}, false}}},
    // Filling crops the sides that pass the paper: 300 x 450 by 827 / 300.
    {"png16_a4_fill", Format::Png16, "deep.png", 300, 450, 0, "a4", {"--fill", "--margins", "0"}, 100, 827, 1169,
     {{1, {0, 0, 827, 1169}, false}}},
    // 300 x 450 pixels at 300 dpi are 1 x 1.5 inch.
    {"png16_letter_actual_size", Format::Png16, "deep.png", 300, 450, 300, "letter", {"--actual-size", "--margins", "0"}, 100, 850, 1100,
     {{1, {375, 475, 100, 150}, false}}},
    // 200 x 100 pixels at 50 dpi are 4 x 2 inch; turning would show no more.
    {"cmyk_tiff_a4_actual_size", Format::CmykTiff, "separations.tif", 200, 100, 50, "a4", {"--actual-size", "--margins", "0"}, 100, 827, 1169,
     {{1, {213, 484, 400, 200}, false}}},
    {"cmyk_tiff_letter_fit_turned", Format::CmykTiff, "separations.tif", 200, 100, 50, "letter", {"--fit", "--margins", "0"}, 100, 850, 1100,
     {{1, {150, 0, 550, 1100}, true}}},
    // 10 mm margins are 39 pixels: the printable area is 749 x 1091 at (39, 39).
    {"pnm_a4_margins_turned", Format::Pnm, "scan.ppm", 90, 60, 0, "a4", {"--margins", "10mm"}, 100, 827, 1169,
     {{1, {50, 39, 727, 1091}, true}}},
    {"pnm_letter_fill_no_rotate", Format::Pnm, "scan.ppm", 90, 60, 0, "letter", {"--fill", "--no-rotate", "--margins", "0"}, 100, 850,
     1100, {{1, {0, 0, 850, 1100}, false}}},
    // At the printer's full resolution: 300 x 200 pt is 2500 x 1667 pixels.
    {"pdf_a4_600dpi", Format::Pdf, "pages.pdf", 0, 0, 0, "a4", {"--pages", "1", "--margins", "0", "--scaling", "auto-fit"}, 600, 4961, 7016,
     {{1, {1230, 2674, 2500, 1667}, false}}},
    // The defaults: 3 mm margins (12 pixels at 100 dpi) leave 803 x 1145 at
    // (12, 12); PDF pages keep their size when they fit and are shrunk to
    // fit when not (1389 x 1944 by 803 / 1389).
    {"pdf_a4_default_margins", Format::Pdf, "pages.pdf", 0, 0, 0, "a4", {}, 100, 827, 1169,
     {{1, {205, 445, 417, 278}, false}, {2, {12, 22, 803, 1124}, false}}},
    // Borderless paper: print-scaling auto fills it, turned when that crops less.
    {"jpeg_a4_borderless_fills_turned", Format::Jpeg, "photo.jpg", 600, 400, 0, "a4", {"--margins", "0"}, 100, 827,
     1169, {{1, {0, 0, 827, 1169}, true}}},
    // orientation-requested landscape turns even a portrait photo a quarter
    // counter-clockwise, its top along the paper's left edge: 600 x 400 by 850 / 600.
    {"jpeg_letter_landscape", Format::Jpeg, "photo.jpg", 400, 600, 0, "letter",
     {"--fit", "--margins", "0", "--orientation", "landscape"}, 100, 850, 1100, {{1, {0, 266, 850, 567}, true}}},
    {"jpeg_letter_600dpi_turned", Format::Jpeg, "photo.jpg", 600, 400, 0, "letter", {"--fit", "--margins", "0"}, 600, 5100, 6600,
     {{1, {350, 0, 4400, 6600}, true}}},
};

INSTANTIATE_TEST_SUITE_P(FormatsAndPapers, PaperGeometry, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace inkband::cli::testing
