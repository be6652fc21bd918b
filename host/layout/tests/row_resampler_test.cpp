/*
 * Drives the row resampler one source row at a time and holds the finished pages against
 * expectations worked out separately. Content is placed on a small page, by PlaceContent or by a
 * Placement filled in by hand, and then run through Stream, which also checks when source rows are
 * taken in and how many are held. The page it returns is compared pixel by pixel with a formula or
 * with ReferencePage. The last two tests turn from pixels to buffer capacity and to calls that
 * must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "layout/layout_error.h"
#include "layout/page_geometry.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"
#include "layout/source_lines.h"
#include "reference_resample.h"
#include "test_image.h"

namespace inkband::host::testing {
namespace {

// A small portrait page: 60 x 80 pixels, printable area 50 x 66 at (4, 6).
const PageGeometry kPage{{60, 80}, {4, 6, 50, 66}, {100, 100}};

Placement Place(PixelSize content, Fitting fitting, bool autoRotate, std::optional<double> contentDpi = {},
                const PageGeometry& page = kPage) {
    PlacementOptions options;
    options.fitting = fitting;
    options.autoRotate = autoRotate;
    options.contentDpi = contentDpi;
    return PlaceContent(page, {content, {}}, options);
}

// Fixes the turn through `rotation` and leaves autoRotate at its default, where Place does the
// reverse.
Placement PlaceTurned(PixelSize content, Fitting fitting, int rotation, const PageGeometry& page = kPage) {
    PlacementOptions options;
    options.fitting = fitting;
    options.rotation = rotation;
    return PlaceContent(page, {content, {}}, options);
}

constexpr int kQuarterTurns[] = {0, 90, 180, 270};

struct Streamed {
    TestImage page;
    int mostBuffered = 0;
};

// Runs the content through a resampler as a reader would feed it, checking
// on the way that every page row is made once the rows it needs are in and
// not a row later, and that the buffer stays within its capacity.
Streamed Stream(const Placement& placement, const TestImage& content) {
    RowResampler resampler(placement, content.channels);
    // The page starts out as zeros, not white, so a margin row the resampler failed to write as
    // 255 shows up in ExpectPage.
    Streamed streamed{TestImage(placement.page.width, placement.page.height, content.channels), 0};
    int rowsRead = 0;
    int pageRow = 0;
    int neededEnd = 0;
    ResamplePage(
        resampler,
        [&](std::span<std::uint8_t> row) {
            // rowsRead counts rows from the top of the content, not of the crop, so rows skipped
            // above a crop count as read too.
            std::copy_n(content.Row(rowsRead++), content.RowBytes(), row.begin());
        },
        [&](std::span<const std::uint8_t> row) {
            const SourceLines lines = SourceLinesForPageRow(placement, pageRow);
            if (!lines.empty()) {
                // Upright, a page row needs source rows up to its own exclusive end: at scale one
                // with the destination at y = 6, page row 6 needs one row read and rows 0 to 5
                // none. With a turn, the first destination row already waits for the crop's last
                // row. The maximum holds the count steady over the bottom margin, where the lines
                // are empty.
                neededEnd = std::max(neededEnd, placement.rotation != 0 ? placement.source.bottom() : lines.end);
            }
            // Equality catches both faults: too few rows read means a page row made early, too
            // many means rows taken in before they were needed.
            EXPECT_EQ(rowsRead, neededEnd) << "page row " << pageRow;
            // The fill level is sampled as a page row comes out, so the peak is the highest of
            // those moments.
            streamed.mostBuffered = std::max(streamed.mostBuffered, resampler.BufferedRows());
            std::copy(row.begin(), row.end(), streamed.page.samples.begin() +
                                                  static_cast<std::ptrdiff_t>(streamed.page.RowBytes()) * pageRow);
            ++pageRow;
        });
    EXPECT_EQ(pageRow, placement.page.height);
    EXPECT_LE(streamed.mostBuffered, resampler.RowCapacity());
    return streamed;
}

// Right and bottom are exclusive: a rectangle at x = 4, 50 wide, holds columns 4 to 53.
bool InRect(const PixelRect& rect, int x, int y) {
    return x >= rect.x && x < rect.right() && y >= rect.y && y < rect.bottom();
}

// Checks every pixel of the page: `inside` for the destination, white outside.
template <typename Inside>
void ExpectPage(const TestImage& page, const PixelRect& destination, Inside inside, const char* what) {
    // `inside` gets coordinates relative to the destination's corner. A failed ASSERT leaves this
    // function alone, so the calling test goes on with its next case.
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            for (int c = 0; c < page.channels; ++c) {
                const int expected = InRect(destination, x, y) ? inside(x - destination.x, y - destination.y, c) : 255;
                ASSERT_EQ(page.At(x, y, c), expected) << what << " at " << x << "," << y << " channel " << c;
            }
        }
    }
}

// Content of exactly the printable size gives scale one. There the kernel is 1 at distance 0 and 0
// at distance 1, so neighbours add nothing and the copy must be exact rather than close.
TEST(RowResampler, ScaleOneCopiesPixelsAndLeavesMarginsWhite) {
    for (const int channels : {1, 3}) {
        const TestImage content = NoiseImage(50, 66, channels, 7);
        const Placement placement = Place({50, 66}, Fitting::Fit, true);
        ASSERT_EQ(placement.destination, kPage.printable);
        const TestImage page = Stream(placement, content).page;
        ExpectPage(page, placement.destination, [&](int x, int y, int c) { return content.At(x, y, c); }, "copy");
    }
}

TEST(RowResampler, TurnedContentLandsCounterClockwise) {
    // Content 3 x 2:  a b c
    //                 d e f
    TestImage content(3, 2, 1);
    content.samples = {'a', 'b', 'c', 'd', 'e', 'f'};
    struct Case {
        int rotation;
        PixelRect destination;
        const char* rows;  // the destination's rows, one after the other
    };
    // Quarter turns swap the destination's width and height, which keeps the scale at one so
    // letters arrive unblended. At 90 degrees the content's right column, c over f, becomes the
    // top row "cf".
    const Case cases[] = {
        {0, {1, 1, 3, 2}, "abcdef"},
        {90, {1, 1, 2, 3}, "cfbead"},
        {180, {1, 1, 3, 2}, "fedcba"},
        {270, {1, 1, 2, 3}, "daebfc"},
    };
    for (const Case& test : cases) {
        Placement placement;
        placement.page = {4, 5};
        placement.content = {3, 2};
        placement.rotation = test.rotation;
        placement.destination = test.destination;
        placement.source = {0, 0, 3, 2};
        const TestImage page = Stream(placement, content).page;
        // The string is indexed by the destination's own width: in the 90 degree case x = 1, y = 2
        // gives 2 * 2 + 1 = 5, the letter d.
        ExpectPage(page, placement.destination,
                   [&](int x, int y, int) { return test.rows[y * test.destination.width + x]; }, "turned");
    }
}

TEST(RowResampler, HalfATurnTurnsThePageSampleForSample) {
    // Margins alike on opposite sides, and content whose destination leaves
    // an even leftover each way: the destination is its own mirror image, so
    // a half turn of the content is exactly the page turned.
    const PageGeometry even{{60, 80}, {5, 7, 50, 66}, {100, 100}};
    struct Case {
        const char* what;
        PixelSize content;
        Fitting fitting;
        int rotation;  // 0 or 90, compared with 180 or 270
    };
    const Case cases[] = {
        {"enlarged", {17, 13}, Fitting::Fit, 0},
        {"shrunk", {173, 131}, Fitting::Fit, 0},
        {"cropped", {31, 20}, Fitting::Fill, 0},
        {"enlarged, a quarter", {13, 17}, Fitting::Fit, 90},
        {"shrunk, a quarter", {131, 173}, Fitting::Fit, 90},
        {"cropped, a quarter", {20, 31}, Fitting::Fill, 90},
    };
    for (const Case& test : cases) {
        const Placement base = PlaceTurned(test.content, test.fitting, test.rotation, even);
        const Placement half = PlaceTurned(test.content, test.fitting, test.rotation + 180, even);
        const PixelRect& to = base.destination;
        // The mirror comparison below holds only for a centred destination. One that spans the
        // printable area passes with 5 * 2 + 50 = 60 across and 7 * 2 + 66 = 80 down.
        ASSERT_EQ(to.x * 2 + to.width, even.page.width) << test.what;
        ASSERT_EQ(to.y * 2 + to.height, even.page.height) << test.what;
        for (const int channels : {1, 3}) {
            const TestImage content = NoiseImage(test.content.width, test.content.height, channels, 5);
            const TestImage upright = Stream(base, content).page;
            const TestImage turned = Stream(half, content).page;
            // Offset 0 maps to the destination's last column and row, right() - 1 and bottom() -
            // 1, of the upright page. The match is exact, so weights and rounding have to come out
            // the same from either end of the source.
            ExpectPage(
                turned, to,
                [&](int x, int y, int c) { return upright.At(to.right() - 1 - x, to.bottom() - 1 - y, c); },
                test.what);
        }
    }
}

// A flat colour survives only if the weights for a pixel add up to one, also at the edges, where
// part of the kernel falls outside the source. The placements mix enlarging, shrinking, cropping
// and turning because each gives different weights.
TEST(RowResampler, SolidColourStaysSolidAtEveryScale) {
    const Placement placements[] = {
        Place({17, 13}, Fitting::Fit, false),     Place({17, 13}, Fitting::Fit, true),
        Place({173, 131}, Fitting::Fit, false),   Place({173, 131}, Fitting::Fit, true),
        Place({23, 17}, Fitting::Fill, true),     Place({90, 120}, Fitting::ActualSize, true),
        Place({499, 7}, Fitting::Fill, false),    PlaceTurned({173, 131}, Fitting::Fit, 180),
        PlaceTurned({23, 17}, Fitting::Fill, 270), PlaceTurned({17, 13}, Fitting::Fit, 270),
    };
    const std::uint8_t colour[3] = {12, 200, 77};
    for (const Placement& placement : placements) {
        for (const int channels : {1, 3}) {
            TestImage content(placement.content.width, placement.content.height, channels);
            for (std::size_t i = 0; i < content.samples.size(); ++i) {
                // Samples are interleaved, so three channels repeat 12, 200, 77 and a single
                // channel is 12 throughout. Distinct values reveal channels that get mixed up.
                content.samples[i] = colour[i % static_cast<std::size_t>(channels)];
            }
            const TestImage page = Stream(placement, content).page;
            ExpectPage(page, placement.destination, [&](int, int, int c) { return colour[c]; }, "solid");
        }
    }
}

TEST(RowResampler, ShrunkCheckerboardAveragesToGrey) {
    for (const double ratio : {2.0, 2.5, 3.0, 4.0}) {
        // The ratios give whole sizes, 2.5 for instance 125 x 165, so the casts drop nothing and
        // both axes shrink alike, which lets the content fill the printable area.
        const TestImage content = Checkerboard(static_cast<int>(50 * ratio), static_cast<int>(66 * ratio), 1);
        const Placement placement = Place({content.width, content.height}, Fitting::Fit, false);
        ASSERT_EQ(placement.destination, kPage.printable) << ratio;
        const TestImage page = Stream(placement, content).page;
        const PixelRect& area = placement.destination;
        for (int y = area.y; y < area.bottom(); ++y) {
            for (int x = area.x; x < area.right(); ++x) {
                // Black and white average to 127.5, so values from 125 to 130 pass. A kernel not
                // widened for shrinking would pick out single squares and land far from that.
                ASSERT_NEAR(page.At(x, y, 0), 127.5, 2.5) << "ratio " << ratio << " at " << x << "," << y;
            }
        }
    }
}

// One step of difference is allowed because the reference sums in double precision and rounds once
// at the end.
TEST(RowResampler, StreamingMatchesAWholeImageReferenceWithinOne) {
    // Every placement at every quarter turn; those turning on their own
    // pick 0 or 90 among them.
    struct Case {
        const char* what;
        PixelSize content;
        Fitting fitting;
    };
    const Case cases[] = {
        {"enlarged", {17, 13}, Fitting::Fit},
        {"shrunk", {173, 131}, Fitting::Fit},
        {"shrunk across, enlarged down", {499, 7}, Fitting::Fill},
        {"slightly enlarged", {49, 64}, Fitting::Fit},
        {"cropped at its own size", {90, 120}, Fitting::ActualSize},
        {"cropped", {30, 20}, Fitting::Fill},
    };
    for (const Case& test : cases) {
        for (const int rotation : kQuarterTurns) {
            const Placement placement = PlaceTurned(test.content, test.fitting, rotation);
            for (const int channels : {1, 3}) {
                const TestImage content = NoiseImage(test.content.width, test.content.height, channels, 11);
                const TestImage streamed = Stream(placement, content).page;
                const TestImage reference = ReferencePage(placement, content);
                int worst = 0;
                for (std::size_t i = 0; i < reference.samples.size(); ++i) {
                    // Both samples are promoted to int before the subtraction, so the difference
                    // may be negative without wrapping. Margins are compared as well, since the
                    // loop covers the whole page.
                    worst = std::max(worst, std::abs(streamed.samples[i] - reference.samples[i]));
                }
                EXPECT_LE(worst, 1) << test.what << ", " << rotation << " degrees, " << channels << " channels";
            }
        }
    }
}

TEST(RowResampler, KeepsAFewRowsHoweverTallThePage) {
    // The same scales on a short and a very tall page: source rows per page
    // row, negative for page rows per source row.
    for (const int scale : {1, 2, -2}) {
        int capacities[2] = {};
        for (const int pageHeight : {300, 30000}) {
            const PageGeometry tall{{64, pageHeight}, {0, 0, 64, pageHeight}, {100, 100}};
            // Scale 2 makes 128 x 600 content for the short page, and -2 makes 32 x 150.
            const PixelSize size = scale > 0 ? PixelSize{64 * scale, pageHeight * scale}
                                             : PixelSize{64 / -scale, pageHeight / -scale};
            const Placement placement = PlaceContent(tall, {size, {}}, {});
            ASSERT_EQ(placement.destination, tall.printable);
            const Streamed streamed = Stream(placement, TestImage(size.width, size.height, 1, 30));
            // Capacity follows from the placement and channel count alone, so a fresh resampler
            // that is never fed can report it.
            capacities[pageHeight == 300 ? 0 : 1] = RowResampler(placement, 1).RowCapacity();
            EXPECT_GE(streamed.mostBuffered, 1);
        }
        EXPECT_EQ(capacities[0], capacities[1]) << "scale " << scale;
        // The kernel reaches two source rows to either side, four in all, and widens with the
        // ratio when shrinking. That allows 4 rows at scales 1 and -2 and 8 at scale 2.
        EXPECT_LE(capacities[0], 4 * std::max(1, scale)) << "scale " << scale;
    }

    // A4 at 600 dpi from a 300 dpi scan, and from a larger photo.
    const PageGeometry a4{{4961, 7016}, {118, 118, 4725, 6780}, {600, 600}};
    EXPECT_LE(RowResampler(PlaceContent(a4, {{2480, 3508}, {}}, {}), 3).RowCapacity(), 4);
    // About 1.48 source rows go to a page row here, so the window spans 4 * 1.48, roughly 5.9
    // rows. The scan above is enlarged and stays within the plain four.
    EXPECT_LE(RowResampler(PlaceContent(a4, {{7000, 9900}, {}}, {}), 3).RowCapacity(), 7);
}

TEST(RowResampler, RefusesRowsOutOfTurnAndUnknownChannelCounts) {
    const Placement placement = Place({17, 13}, Fitting::Fit, false);
    EXPECT_THROW(RowResampler(placement, 4), LayoutError);
    Placement outside = placement;
    // x = 60 on a page 60 wide puts the whole destination past the right edge.
    outside.destination.x = kPage.page.width;
    EXPECT_THROW(RowResampler(outside, 1), LayoutError);

    Placement halfTurned = placement;
    halfTurned.rotation = 45;
    EXPECT_THROW(RowResampler(halfTurned, 1), LayoutError);
    // WorkingBytes is called without a resampler, so it has to refuse a bad turn itself.
    EXPECT_THROW(RowResampler::WorkingBytes(halfTurned, 1), LayoutError);

    RowResampler resampler(placement, 1);
    // A page row spans the full page width, margins included, while a source row is 17 bytes, the
    // content's width in one channel.
    std::vector<std::uint8_t> pageRow(static_cast<std::size_t>(kPage.page.width));
    std::vector<std::uint8_t> sourceRow(17);
    while (!resampler.NeedsSourceRow()) resampler.ProducePageRow(pageRow);
    // The loop above has written out the top margin and stopped where a source row is due, so
    // asking for another page row is out of turn.
    EXPECT_THROW(resampler.ProducePageRow(pageRow), std::logic_error);
    // Sixteen bytes is one short of a row, refused even though a row is due at this point.
    EXPECT_THROW(resampler.PushSourceRow(std::span<const std::uint8_t>(sourceRow).first(16)), std::logic_error);
    while (resampler.NeedsSourceRow()) resampler.PushSourceRow(sourceRow);
    // Enough rows are now in for the next page row, so one more is refused until that page row has
    // been produced.
    EXPECT_THROW(resampler.PushSourceRow(sourceRow), std::logic_error);
}

}  // namespace
}  // namespace inkband::host::testing
