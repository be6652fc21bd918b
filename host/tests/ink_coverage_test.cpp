// Ink coverage against a count made here from the decoded stream: every
// preset (so every layout and plane profile), pages of different sizes, a
// blank page and a solid black one, and the job's figure weighting pages by
// their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "inkband/ink_coverage.h"
#include "inkband/page_coverage.h"
#include "inkband/print_modes.h"
#include "print_images.h"
#include "print/ink_model.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

RgbImage SolidPage(int width, int height, std::uint8_t grey) {
    RgbImage image(width, height);
    std::fill(image.pixels.begin(), image.pixels.end(), grey);
    return image;
}

// One output plane's values at (x, y) straight from the decoded row's bytes.
int StreamValue(const decode::DecodedPage& page, const OutputPlane& plane, int x, int y) {
    const std::vector<std::uint8_t> bytes = page.Row(plane.letter, y);
    // A packed byte holds five base-3 digits, the leftmost pixel in the highest place. For x = 7
    // and a byte of 200 (digits 2 1 1 0 2), x % 5 is 2, so two divisions give 66 and 22, and 22 %
    // 3 is the middle digit, 1.
    if (plane.packed) {
        const std::size_t byte = static_cast<std::size_t>(x / 5);
        // A decoded row may be shorter than the page is wide; pixels past its end count as
        // unprinted.
        if (byte >= bytes.size()) return 0;
        int value = bytes[byte];
        for (int digit = x % 5; digit < 4; ++digit) value /= 3;
        return value % 3;
    }
    const int perByte = 8 / plane.bits;
    const std::size_t byte = static_cast<std::size_t>(x / perByte);
    if (byte >= bytes.size()) return 0;
    // The leftmost pixel sits in the highest bits: with 2 bits a pixel, x = 5 is the second pixel
    // of byte 1, so the shift is 8 - 2 * 2 = 4 and the mask is 3.
    const int shift = 8 - plane.bits * (x % perByte + 1);
    return (bytes[byte] >> shift) & ((1 << plane.bits) - 1);
}

// The level of input plane `input` at (x, y): the plane's value, or for the
// ten-plane layouts the lowest level whose two codes the pixel carries.
int StreamLevel(const decode::DecodedPage& page, const ModeDescription& mode, std::size_t input, int x, int y) {
    if (!mode.split) return StreamValue(page, mode.outputs[input], x, y);
    const OutputPlane& first = mode.outputs[input];
    // In a split mode the outputs list a first plane for every input and then, in the same order,
    // a second one: of five inputs, input 1 has outputs 1 and 6.
    const OutputPlane& second = mode.outputs[input + mode.inputs.size()];
    const int a = StreamValue(page, first, x, y);
    const int b = StreamValue(page, second, x, y);
    for (int level = 0; level < mode.inputs[input].levels; ++level) {
        if (first.levelCodes[static_cast<std::size_t>(level)] == a && second.levelCodes[static_cast<std::size_t>(level)] == b) {
            return level;
        }
    }
    // A code pair outside the table is reported without stopping, since GoogleTest's fatal
    // assertions cannot be used in a function that returns a value; the 0 only lets the count go
    // on.
    ADD_FAILURE() << "codes " << a << ", " << b << " of plane " << input << " at (" << x << ", " << y << ") give no level";
    return 0;
}

// Inked pixels and ink (in full pixels) of every input plane.
struct Counts {
    // Sums rather than shares, so that pages can be added up plane by plane and divided once by
    // the total of their pixels.
    std::vector<double> inked, ink;
    double pixels = 0;
};

Counts CountPage(const decode::DecodedPage& page, const ModeDescription& mode, int width, int height) {
    Counts counts{std::vector<double>(mode.inputs.size()), std::vector<double>(mode.inputs.size()),
                  static_cast<double>(width) * height};
    for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int level = StreamLevel(page, mode, plane, x, y);
                counts.inked[plane] += level > 0 ? 1 : 0;
                // The top level adds a whole pixel and lower ones their fraction: with 3 levels,
                // level 1 adds 0.5 here but a full 1 to inked. A plane needs at least two levels.
                counts.ink[plane] += static_cast<double>(level) / (mode.inputs[plane].levels - 1);
            }
        }
    }
    return counts;
}

void ExpectCoverage(const PageCoverage& coverage, const Counts& counts, const ModeDescription& mode) {
    // Guards the indexing below. A fatal failure leaves only this helper, and the calling test
    // carries on.
    ASSERT_EQ(coverage.planes.size(), mode.inputs.size());
    for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
        SCOPED_TRACE("plane " + LetterName(mode.inputs[plane].letter));
        EXPECT_EQ(coverage.planes[plane].letter, mode.inputs[plane].letter);
        // No pixels means no ink: without this condition an empty page would give 0 / 0, a NaN
        // that fails the comparison.
        const double inked = counts.pixels > 0 ? counts.inked[plane] / counts.pixels : 0;
        const double ink = counts.pixels > 0 ? counts.ink[plane] / counts.pixels : 0;
        EXPECT_NEAR(coverage.planes[plane].inkedShare, inked, 1e-12);
        EXPECT_NEAR(coverage.planes[plane].inkShare, ink, 1e-12);
    }
}

TEST(InkCoverage, EveryPresetMatchesACountOfTheDecodedPlanes) {
    // The widths are odd and no multiples of 5, so rows end inside a byte that holds several
    // pixels, packed or not. The two indices below depend on this order.
    const std::vector<RgbImage> pages = {MakeTestPage(61, 53, 1), MakeTestPage(23, 19, 2), SolidPage(17, 9, 255),
                                         SolidPage(13, 7, 0)};
    const std::size_t blankPage = 2, blackPage = 3;
    for (const ModePreset& preset : ModePresets()) {
        SCOPED_TRACE(preset.name);
        PrintSettings settings;
        settings.codes = preset.codes;
        const ModeDescription mode = DescribeMode(settings.codes);
        std::vector<std::uint8_t> stream;
        PrintImages(settings, pages, [&stream](const std::uint8_t* data, std::size_t length) {
            stream.insert(stream.end(), data, data + length);
        });
        const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
        ASSERT_TRUE(decoded.ok());
        ASSERT_EQ(decoded.pages.size(), pages.size());

        std::vector<PageCoverage> measured;
        // Adds up the raw counts of the four pages, 3914 pixels in all, so a page weighs by its
        // size: 61 x 53 = 3233 for the first and 13 x 7 = 91 for the black one.
        Counts job{std::vector<double>(mode.inputs.size()), std::vector<double>(mode.inputs.size()), 0};
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const int width = pages[p].width, height = pages[p].height;
            // The page size is passed in, so white around the ink counts too: the blank page is
            // measured over its 17 x 9 pixels and not over an empty canvas.
            const PageCoverage coverage = MeasurePageCoverage(ReconstructPage(decoded.pages[p], mode, width, height), mode);
            EXPECT_EQ(coverage.width, width);
            EXPECT_EQ(coverage.height, height);
            const Counts counts = CountPage(decoded.pages[p], mode, width, height);
            ExpectCoverage(coverage, counts, mode);
            ExpectCoverage(MeasureDecodedPage(decoded.pages[p], mode, width, height), counts, mode);
            measured.push_back(coverage);
            for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
                job.inked[plane] += counts.inked[plane];
                job.ink[plane] += counts.ink[plane];
            }
            job.pixels += counts.pixels;
        }
        SCOPED_TRACE("job");
        // CombineCoverage sees only shares and sizes, and must still arrive at the raw sums
        // divided by all the pixels.
        ExpectCoverage(CombineCoverage(measured), job, mode);

        // Solid black prints with the darkest black ink alone, at its top level.
        const std::vector<InkRole> roles = InkRolesOf(InputLetters(mode));
        for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
            // Tiers count up from the lightest, so the last one is the darkest. In a layout with
            // two blacks the lighter must stay at 0.
            const bool darkestBlack = roles[plane].channel == InkChannel::Black && roles[plane].tier == roles[plane].tiers - 1;
            EXPECT_EQ(measured[blankPage].planes[plane].inkedShare, 0.0);
            EXPECT_EQ(measured[blankPage].planes[plane].inkShare, 0.0);
            EXPECT_EQ(measured[blackPage].planes[plane].inkedShare, darkestBlack ? 1.0 : 0.0) << "plane " << plane;
            EXPECT_EQ(measured[blackPage].planes[plane].inkShare, darkestBlack ? 1.0 : 0.0) << "plane " << plane;
        }
    }
}

// A blank page on its own ink extent has no canvas at all: 0 %, and a job of
// such pages too; pages of different widths stack into a canvas that holds
// their pixels, so that the job's figure combines again with the same weight.
TEST(InkCoverage, EmptyCanvasesAndStackedPages) {
    const ModeDescription mode = DescribeMode(PresetCodes("mono"));
    const PageCoverage empty = MeasurePageCoverage(ReconstructedPage{}, mode);
    EXPECT_EQ(empty.width * empty.height, 0);
    ASSERT_EQ(empty.planes.size(), 1U);
    ASSERT_EQ(empty.planes[0].letter, 'K');
    for (const PlaneCoverage& plane : empty.planes) EXPECT_EQ(plane.inkShare + plane.inkedShare, 0.0);
    // No pixels in the whole job: the weights add up to 0 and the result must be 0, not NaN.
    const PageCoverage none = CombineCoverage({empty, empty});
    for (const PlaneCoverage& plane : none.planes) EXPECT_EQ(plane.inkShare + plane.inkedShare, 0.0);

    // The shares are given as inked, then ink: 20 of the 40 pixels carry ink, which amounts to 10
    // full pixels.
    const PageCoverage wide{10, 4, {{'K', 0.5, 0.25}}};    // 40 pixels
    const PageCoverage narrow{4, 5, {{'K', 1.0, 1.0}}};    // 20 pixels
    const PageCoverage job = CombineCoverage({wide, empty, narrow});
    EXPECT_EQ(job.width, 10);
    // The canvas keeps the sum of the pixels, not of the heights: 40 + 20 = 60 pixels at the
    // larger width of 10 make 6 rows.
    EXPECT_EQ(job.height, 6);
    ASSERT_EQ(job.planes.size(), 1U);
    EXPECT_DOUBLE_EQ(job.planes[0].inkedShare, (20.0 + 20.0) / 60.0);
    EXPECT_DOUBLE_EQ(job.planes[0].inkShare, (10.0 + 20.0) / 60.0);
    const PageCoverage sameWidth = CombineCoverage({wide, PageCoverage{10, 2, {{'K', 0, 0}}}});
    EXPECT_EQ(sameWidth.width * sameWidth.height, 60);
    // The combined page brings 10 full pixels of ink on 60, wide another 10 on 40: 20 on 100.
    EXPECT_DOUBLE_EQ(CombineCoverage({sameWidth, wide}).planes[0].inkShare, 20.0 / 100.0);
}

std::vector<std::uint8_t> PrintPages(const std::string& preset, const std::vector<RgbImage>& pages) {
    PrintSettings settings;
    settings.codes = PresetCodes(preset);
    std::vector<std::uint8_t> stream;
    PrintImages(settings, pages, [&stream](const std::uint8_t* data, std::size_t length) {
        stream.insert(stream.end(), data, data + length);
    });
    return stream;
}

// The public call on a whole stream: a black page and a blank one, on their
// ink and on a sheet twice as wide; and each error by kind.
TEST(InkCoverage, WholeStreamThroughThePublicHeader) {
    const std::vector<std::uint8_t> stream = PrintPages("mono", {SolidPage(8, 4, 0), SolidPage(8, 4, 255)});
    // With no canvas each page is measured on its own ink, so the blank page has no pixels and the
    // job stays at 1. On 16 x 4 the black page fills 32 of 64 pixels, 0.5, and the job 32 of 128,
    // 0.25.
    const struct {
        CoverageCanvas canvas;
        double black, blank, job;
    } cases[] = {{{}, 1.0, 0.0, 1.0}, {{16, 4}, 0.5, 0.0, 0.25}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.canvas.width);
        const JobCoverage coverage = MeasureStreamCoverage(stream, PresetCodes("mono"), test.canvas);
        ASSERT_EQ(coverage.pages.size(), 2U);
        EXPECT_EQ(coverage.pages[0].width, test.canvas.width > 0 ? 16 : 8);
        EXPECT_EQ(coverage.pages[1].width * coverage.pages[1].height, test.canvas.width * test.canvas.height);
        const double figures[] = {test.black, test.blank, test.job};
        const PageCoverage* measured[] = {&coverage.pages[0], &coverage.pages[1], &coverage.job};
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_EQ(measured[i]->planes.size(), 1U);
            EXPECT_EQ(measured[i]->planes[0].letter, 'K');
            EXPECT_DOUBLE_EQ(measured[i]->planes[0].inkedShare, figures[i]) << i;
            EXPECT_DOUBLE_EQ(measured[i]->planes[0].inkShare, figures[i]) << i;
        }
    }

    // Turns the outcome into an exit code. Without an exception the result is kExitOk, so an error
    // that fails to appear shows up as a mismatch.
    const auto kindOf = [](const std::vector<std::uint8_t>& bytes, const ModeCodes& codes, CoverageCanvas canvas) {
        try {
            MeasureStreamCoverage(bytes, codes, canvas);
        } catch (const HostError& error) {
            return error.code();
        }
        return kExitOk;
    };
    const std::vector<std::uint8_t> cut(stream.begin(), stream.end() - 3);
    EXPECT_EQ(kindOf(cut, PresetCodes("mono"), {}), kExitBadStream);
    // Codes that do not match the stream give the same kind as codes refused beside a good stream.
    EXPECT_EQ(kindOf(PrintPages("normal-kk", {MakeTestPage(20, 10, 1)}), PresetCodes("mono"), {}), kExitBadMode);
    EXPECT_EQ(kindOf(stream, ModeCodes{0, 50, 0, 0, 0}, {}), kExitBadMode);
    // Stream and codes are the good ones from above, so the refusal comes from the canvas alone.
    EXPECT_EQ(kindOf(stream, PresetCodes("mono"), {40000, 10}), kExitTooWide);
}

}  // namespace
}  // namespace inkband::host::testing
