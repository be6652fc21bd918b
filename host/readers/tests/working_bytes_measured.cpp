// What each reader says reading a page will take (PageReader::WorkingBytes)
// against what it really allocates, counted by heap_meter.h: the estimate
// must never be below the peak, and where one buffer dominates (libjpeg's
// coefficients, an interlaced PNG held whole, a turned page) it must also
// be close to it, or a memory budget built on it would turn pages away for
// nothing.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "heap_meter.h"
#include "inkband/readers/document.h"
#include "layout/page_geometry.h"
#include "layout/paper_size.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"
#include "scratch_files.h"
#include "write_jpeg.h"
#include "write_pdf.h"
#include "write_png.h"
#include "write_tiff.h"

namespace inkband::host::testing {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Samples that vary, so that no codec gets away with a few bytes.
std::vector<std::uint8_t> Gradient(int width, int height, int channels) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                     static_cast<std::size_t>(channels));
    // The i / 997 term shifts the pattern slowly, so it does not simply repeat every 256 samples.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 997) & 0xFF);
    return pixels;
}

struct Measured {
    std::uint64_t estimate = 0;
    std::uint64_t peak = 0;  // above what was held before the first row
};

// Opens the file's first page, then reads every row into a buffer made
// beforehand, counting what the reader allocated meanwhile.
Measured ReadMeasured(const std::string& path, const PageOptions& options = {}) {
    const std::unique_ptr<Document> document = OpenDocument(path);
    std::unique_ptr<PageReader> page = document->OpenPage(0, options);
    // Refers into the page, so it must not be used once the page is reset below.
    const PageInfo& info = page->Info();
    const std::size_t rowBytes = static_cast<std::size_t>(info.width) * static_cast<std::size_t>(ChannelCount(info.format));
    std::vector<std::uint8_t> row(rowBytes);
    Measured measured;
    // The estimate is asked for before the first row, as a caller with a memory budget would need
    // it.
    measured.estimate = page->WorkingBytes();
    // Taken after the document, the page and the row buffer exist, so their memory drops out of
    // the difference. Nothing may be allocated between this line and the loop, or it would be
    // charged to the reader.
    const std::uint64_t before = HeapBytesHeld();
    ResetHeapPeak();
    for (int y = 0; y < info.height; ++y) page->ReadRows(1, row.data());
    // Destroying the page before the peak is read brings in anything allocated during clean-up.
    // Freed memory does not lower a peak.
    page.reset();
    measured.peak = HeapPeak() - before;
    return measured;
}

// One file to measure: write creates it at the given path, and options go to OpenPage. The upper
// bound is checked only where dominated is set; elsewhere small buffers and library state make up
// too much of the total for a close estimate.
struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
    bool dominated;  // one large buffer makes most of the estimate
    PageOptions options{};
};

TEST(WorkingBytes, AtLeastWhatEachReaderAllocatesAndCloseWhereOneBufferDominates) {
    // These three helpers fill in samples to match the picture's size and return a writer that
    // owns its copy. The cases can therefore be listed first and written one at a time later.
    const auto jpeg = [](JpegPicture picture) {
        picture.pixels = Gradient(picture.width, picture.height, picture.components);
        return [picture](const std::string& path) { WriteJpeg(path, picture); };
    };
    const auto png = [](PngPicture picture, int channels) {
        // Counts bytes, not samples: 16-bit RGBA is 4 * 16 / 8 = 8 bytes a pixel.
        picture.rows = Gradient(picture.width, picture.height, channels * picture.bitDepth / 8);
        return [picture](const std::string& path) { WritePng(path, picture); };
    };
    const auto tiff = [](TiffPicture picture) {
        picture.rows = Gradient(picture.width, picture.height, picture.samplesPerPixel);
        return [picture](const std::string& path) { WriteTiff(path, {picture}); };
    };
    const Case cases[] = {
        {"progressive JPEG, full chroma (coefficients 2 bytes a sample)",
         jpeg({.width = 2000, .height = 1500, .progressive = true}), true},
        {"progressive JPEG, chroma halved", jpeg({.width = 2000, .height = 1500, .progressive = true, .lumaSampling = 2}),
         true},
        {"progressive grey JPEG", jpeg({.width = 2400, .height = 1800, .components = 1, .progressive = true}), true},
        {"baseline JPEG (one MCU row at a time)", jpeg({.width = 2000, .height = 1500}), false},
        {"baseline CMYK JPEG", jpeg({.width = 1600, .height = 1200, .components = 4}), false},
        {"baseline JPEG turned by EXIF (held whole)", jpeg({.width = 2000, .height = 1500, .exifOrientation = 6}), true},
        {"progressive JPEG turned by EXIF",
         jpeg({.width = 1600, .height = 1200, .exifOrientation = 8, .progressive = true}), true},
        {"interlaced PNG (held whole)",
         png({.width = 1500, .height = 1000, .colourType = PNG_COLOR_TYPE_RGB, .interlaced = true}, 3), true},
        {"plain PNG, 16-bit RGBA", png({.width = 1500, .height = 1000, .colourType = PNG_COLOR_TYPE_RGB_ALPHA, .bitDepth = 16}, 4),
         false},
        {"TIFF in strips", tiff({.width = 1500, .height = 1000}), false},
        {"TIFF in tiles (the RGBA path)", tiff({.width = 1500, .height = 1000, .tileSize = 256}), false},
        {"raw 16-bit PNM",
         [](const std::string& path) {
             // Six bytes a pixel: three channels of two bytes each, as the maxval of 65535
             // requires.
             const std::vector<std::uint8_t> samples = Gradient(1500, 1000, 6);
             WriteFile(path, "P6 1500 1000 65535\n" + std::string(samples.begin(), samples.end()));
         },
         false},
        {"plain PNM (every sample parsed)",
         [](const std::string& path) {
             std::string file = "P2 3000 40 1000\n";
             // Samples run from 0 to 1000, the declared maxval, and a line ends after each 3000,
             // one picture row.
             for (int i = 0; i < 3000 * 40; ++i) file += std::to_string(i % 1001) + (i % 3000 == 2999 ? "\n" : " ");
             WriteFile(path, file);
         },
         false},
        {"PDF page at 300 dpi",
         [](const std::string& path) {
             // A4 in points, about 2479 x 3508 pixels at 300 dpi.
             WriteFile(path, MakePdf({{595, 842, "0 0.6 1 rg 72 72 300 500 re f 1 0 0 rg 300 500 100 100 re f", 0}}));
         },
         false},
        {"PDF page at 600 dpi in grey, in one strip",
         [](const std::string& path) {
             // 576 x 810 points come out at exactly 4800 x 6750 pixels at 600 dpi, or 32.4 million
             // bytes in grey.
             WriteFile(path, MakePdf({{576, 810, "0.4 g 72 72 300 500 re f 0 g 300 500 100 100 re f", 0}}));
         },
         false, {.renderDpi = 600, .renderGrey = true}},
    };
    ScratchDirectory scratch;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = scratch.File("page");
        // The cases share one path, so each file replaces the last. The previous document is
        // closed by then, because ReadMeasured releases it on return.
        test.write(path);
        const Measured measured = ReadMeasured(path, test.options);
        EXPECT_GE(measured.estimate, measured.peak);
        // Within a quarter, or the fixed allowances for the libraries' state.
        if (test.dominated) {
            // The quarter takes over from the fixed 2 MiB once the peak passes 8 MiB. The
            // interlaced PNG holds about 4.5 million bytes and so gets the fixed allowance, while
            // the full-chroma progressive JPEG, with some 18 million bytes of coefficients, is
            // held to the quarter.
            EXPECT_LE(measured.estimate, measured.peak + std::max(measured.peak / 4, 2 * kMiB));
        }
        std::printf("%-62s estimate %9llu  allocated %9llu\n", test.name,
                    static_cast<unsigned long long>(measured.estimate), static_cast<unsigned long long>(measured.peak));
    }
}

TEST(WorkingBytes, ResamplerKnowsWhatItWillHoldBeforeItIsMade) {
    const PageGeometry geometry = ComputePageGeometry(ParsePaperSize("A5"), Margins{}, Resolution{300, 300});
    struct Resample {
        const char* name;
        PixelSize content;
        bool dominated;
    };
    // A5 is portrait: landscape content is turned and its crop held whole.
    const Resample cases[] = {
        {"upright, shrunk", {4000, 5000}, false},
        {"upright, enlarged", {300, 400}, false},
        {"turned, the source crop held", {3000, 2000}, true},
    };
    for (const Resample& test : cases) {
        SCOPED_TRACE(test.name);
        const Placement placement = PlaceContent(geometry, Content{test.content, std::nullopt}, PlacementOptions{});
        // The dominated flag doubles as the expected rotation. If placement stopped turning the
        // landscape content, the case would no longer exercise the held crop, so the test stops
        // here.
        ASSERT_EQ(placement.rotation == 90, test.dominated);
        // Asked for from the placement and the channel count alone, before a resampler exists.
        // This is what allows a page to be turned away without allocating for it.
        const std::uint64_t estimate = RowResampler::WorkingBytes(placement, 3);
        // Measured before the resampler is built, so buffers made in its constructor count as well
        // as those made while rows pass through.
        const std::uint64_t before = HeapBytesHeld();
        ResetHeapPeak();
        {
            RowResampler resampler(placement, 3);
            // The source hands out flat rows and the sink drops its output: only memory is
            // measured here, not pixels. Neither callback allocates, so the peak belongs to the
            // resampling.
            ResamplePage(
                resampler, [](std::span<std::uint8_t> row) { std::fill(row.begin(), row.end(), std::uint8_t{90}); },
                [](std::span<const std::uint8_t>) {});
        }
        const std::uint64_t peak = HeapPeak() - before;
        EXPECT_GE(estimate, peak);
        if (test.dominated) {
            // No fixed allowance as for the readers: the estimate may exceed the peak by a quarter
            // at most.
            EXPECT_LE(estimate, peak + peak / 4);
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
