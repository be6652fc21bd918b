// The planes halftoned together in vector lanes, with paper white passed
// over, against the reference: Separator::WithCoverage and PlaneHalftoner,
// one plane at a time, pixel by pixel. Every preset's planes and levels in
// groups of 4, 3 and 1 planes (a group of one is worked in one lane a cell),
// both dithers, odd widths (some over many blocks of 64 cells), grey and
// colour rows, white with error carried into it and on into ink, full
// coverage.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "inkband/print_modes.h"
#include "print/halftone.h"
#include "print/ink_model.h"
#include "print/lane_vectors.h"
#include "print/planes_halftoner.h"
#include "print/row_separation.h"

namespace inkband::host::testing {
namespace {

struct Page {
    int width = 0;
    int height = 0;
    RowPixels kind = RowPixels::Rgb;
    std::vector<std::uint8_t> pixels;  // rows of width * 3 (RGB) or width (grey) bytes
    const std::uint8_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * (kind == RowPixels::Rgb ? 3 : 1);
    }
};

enum class Content {
    Photo,         // smooth colours with noise: every plane inked, few white pixels
    TextOnWhite,   // scattered dark strokes on paper, error left in the white around and below them
    Solid,         // full coverage of every channel, then black
    InkWhiteInk,   // a colour band, white, then light ink: the error carried through the white shows in the dots after
};

Page MakePage(Content content, int width, int height, RowPixels kind, unsigned seed) {
    Page page{width, height, kind, {}};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-40, 40);
    const auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t rgb[3] = {255, 255, 255};
            switch (content) {
                case Content::Photo:
                    rgb[0] = clamp(x * 255 / width + noise(random));
                    rgb[1] = clamp(y * 255 / height + noise(random));
                    rgb[2] = clamp(128 + noise(random) * 3);
                    break;
                case Content::TextOnWhite:
                    if (y < height * 2 / 3 && (x / 3 + y / 5) % 7 == 0 && random() % 3 != 0) rgb[0] = rgb[1] = rgb[2] = clamp(40 + noise(random));
                    if (y < height / 2 && x % 29 == 5) rgb[2] = 20;  // a colour stroke
                    break;
                case Content::Solid:
                    rgb[0] = rgb[1] = rgb[2] = 0;
                    if (y < height / 2) rgb[(x / 3) % 3] = 255;  // full cyan, magenta and yellow pairs
                    break;
                case Content::InkWhiteInk:
                    if (y < 5) {
                        rgb[0] = clamp(90 + noise(random));
                        rgb[1] = clamp(160 + noise(random));
                        rgb[2] = clamp(60 + noise(random));
                    } else if (y >= height - 16) {
                        // Mid tones, where a carried error soon moves a dot.
                        rgb[0] = clamp(128 + noise(random));
                        rgb[1] = clamp(200 + noise(random));
                        rgb[2] = clamp(90 + noise(random));
                    }
                    break;
            }
            if (kind == RowPixels::Rgb) {
                page.pixels.insert(page.pixels.end(), rgb, rgb + 3);
            } else {
                page.pixels.push_back(static_cast<std::uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3));
            }
        }
    }
    return page;
}

using PlaneRows = std::vector<std::vector<std::uint8_t>>;  // per plane: every row's levels, width apart

PlaneRows Reference(const ModeDescription& mode, DitherKind dither, const Page& page) {
    const Separator separator(InputLetters(mode));
    PlaneRows rows(mode.inputs.size());
    for (std::size_t plane = 0; plane < mode.inputs.size(); ++plane) {
        PlaneHalftoner halftoner(dither, mode.inputs[plane].levels, page.width);
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(page.width));
        for (int y = 0; y < page.height; ++y) {
            separator.WithCoverage(plane, page.Row(y), page.kind,
                                   [&](auto coverageAt) { halftoner.HalftoneRow(y, coverageAt, levels.data()); });
            rows[plane].insert(rows[plane].end(), levels.begin(), levels.end());
        }
    }
    return rows;
}

// The rows as the jobs make them, `groupSize` planes a halftoner; every
// blank run is checked to be level 0.
PlaneRows InLanes(const ModeDescription& mode, DitherKind dither, const Page& page, std::size_t groupSize) {
    const Separator separator(InputLetters(mode));
    const std::vector<int> levels = InputLevels(mode);
    const RowSeparator rowSeparator(separator, page.width);
    std::vector<PlanesHalftoner> groups;
    for (std::size_t first = 0; first < levels.size(); first += groupSize) {
        groups.emplace_back(dither, separator, levels, first, groupSize, page.width);
    }
    const auto width = static_cast<std::size_t>(page.width);
    PlaneRows rows(mode.inputs.size(), std::vector<std::uint8_t>(width * static_cast<std::size_t>(page.height), 0xEE));
    SeparatedRow separated = rowSeparator.MakeRow();
    std::vector<PixelRun> blank;
    for (int y = 0; y < page.height; ++y) {
        rowSeparator.Separate(page.Row(y), page.kind, separated);
        for (std::size_t group = 0; group < groups.size(); ++group) {
            std::uint8_t* planeLevels[kGroupLanes] = {};
            for (std::size_t lane = 0; lane < groupSize && group * groupSize + lane < rows.size(); ++lane) {
                planeLevels[lane] = rows[group * groupSize + lane].data() + static_cast<std::size_t>(y) * width;
            }
            groups[group].HalftoneRow(y, separated, planeLevels, blank);
            int end = 0;
            for (const PixelRun& run : blank) {
                EXPECT_LE(end, run.begin) << "row " << y << ": blank runs out of order";
                EXPECT_LT(run.begin, run.end) << "row " << y;
                for (int x = run.begin; x < run.end; ++x) {
                    for (std::size_t lane = 0; lane < kGroupLanes && planeLevels[lane] != nullptr; ++lane) {
                        EXPECT_EQ(planeLevels[lane][x], 0) << "row " << y << " pixel " << x << " lies in a blank run";
                    }
                }
                end = run.end;
            }
            EXPECT_LE(end, page.width);
        }
    }
    return rows;
}

struct Case {
    Content content;
    const char* name;
};

TEST(PlanesHalftoner, MatchesThePlaneByPlaneReference) {
    const Case contents[] = {{Content::Photo, "photo"},
                             {Content::TextOnWhite, "text on white"},
                             {Content::Solid, "solid"},
                             {Content::InkWhiteInk, "ink, white, ink"}};
    unsigned seed = 1;
    for (const ModePreset& preset : ModePresets()) {
        const ModeDescription mode = DescribeMode(preset.codes);
        for (const DitherKind dither : {DitherKind::Diffusion, DitherKind::Ordered}) {
            for (const Case& content : contents) {
                for (const int width : {1, 2, 3, 7, 16, 17, 63, 65, 130, 301, 517}) {
                    for (const RowPixels kind : {RowPixels::Rgb, RowPixels::Grey}) {
                        const int height = content.content == Content::InkWhiteInk ? 70 : 24;
                        SCOPED_TRACE(std::string(preset.name) + (dither == DitherKind::Ordered ? ", ordered, " : ", diffusion, ") +
                                     content.name + (kind == RowPixels::Grey ? ", grey" : ", colour") + ", width " +
                                     std::to_string(width));
                        const Page page = MakePage(content.content, width, height, kind, seed++);
                        const PlaneRows reference = Reference(mode, dither, page);
                        for (const std::size_t groupSize : {std::size_t{4}, std::size_t{3}, std::size_t{1}}) {
                            const PlaneRows lanes = InLanes(mode, dither, page, groupSize);
                            for (std::size_t plane = 0; plane < reference.size(); ++plane) {
                                ASSERT_EQ(lanes[plane], reference[plane]) << "plane " << plane << ", " << groupSize
                                                                          << " planes a halftoner";
                            }
                        }
                    }
                }
            }
        }
    }
}

// A white row is found as one run and, with nothing carried, is one blank
// run; after ink, the error it carries stays under half a level, so the row
// is still all level 0 (the bytes of the error carried on are held to the
// reference above).
TEST(PlanesHalftoner, PaperWhiteIsOneBlankRun) {
    const ModeDescription mode = DescribeMode(PresetCodes("fine-h"));
    const Separator separator(InputLetters(mode));
    const std::vector<int> levels = InputLevels(mode);
    constexpr int kWidth = 200;
    const RowSeparator rowSeparator(separator, kWidth);
    PlanesHalftoner halftoner(DitherKind::Diffusion, separator, levels, 0, kGroupLanes, kWidth);
    std::vector<std::uint8_t> plane(kWidth * 4);
    std::uint8_t* planeLevels[4] = {plane.data(), plane.data() + kWidth, plane.data() + 2 * kWidth, plane.data() + 3 * kWidth};
    SeparatedRow row = rowSeparator.MakeRow();
    std::vector<PixelRun> blank;

    const std::vector<std::uint8_t> white(kWidth * 3, 0xFF);
    rowSeparator.Separate(white.data(), RowPixels::Rgb, row);
    ASSERT_EQ(row.white.size(), 1U);
    EXPECT_EQ(row.white[0].begin, 0);
    EXPECT_EQ(row.white[0].end, kWidth);
    halftoner.HalftoneRow(0, row, planeLevels, blank);
    ASSERT_EQ(blank.size(), 1U);
    EXPECT_EQ(blank[0].end - blank[0].begin, kWidth);

    std::vector<std::uint8_t> grey(kWidth * 3, 0xB0);  // light grey: error left in every lane it inks
    rowSeparator.Separate(grey.data(), RowPixels::Rgb, row);
    EXPECT_TRUE(row.white.empty());
    halftoner.HalftoneRow(1, row, planeLevels, blank);
    EXPECT_TRUE(blank.empty());

    // The white row after it: its levels are 0, but the error it carries
    // is worked through (and matches the reference in the test above).
    rowSeparator.Separate(white.data(), RowPixels::Rgb, row);
    halftoner.HalftoneRow(2, row, planeLevels, blank);
    for (const std::uint8_t level : plane) ASSERT_EQ(level, 0);
}

}  // namespace
}  // namespace inkband::host::testing
