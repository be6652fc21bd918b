// Pages into raster jobs: the stream must be the one a print job makes of
// the same pixels, copies and page ranges must repeat and drop whole pages,
// and a failure must leave every page the stream began terminated.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "rgb_image.h"
#include "inkband/host.h"
#include "inkband/raster_job.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

PrintSettings Settings(const char* preset, DitherKind dither) {
    PrintSettings settings;
    settings.codes = PresetCodes(preset);
    settings.dither = dither;
    return settings;
}

JobTicket TicketOf(const PrintSettings& settings) {
    JobTicket ticket;
    ticket.mode = settings.codes;
    ticket.dither = settings.dither;
    return ticket;
}

// The pages printed by one print job of their widest width.
Bytes Reference(PrintSettings settings, int dpi, const std::vector<RgbImage>& pages) {
    settings.resolution = dpi;
    Bytes stream;
    int lineWidth = 0;
    for (const RgbImage& page : pages) lineWidth = std::max(lineWidth, page.width);
    PrintJob job(settings, lineWidth, [&](const std::uint8_t* data, std::size_t length) {
        stream.insert(stream.end(), data, data + length);
    });
    for (const RgbImage& page : pages) {
        job.BeginPage(page.width, page.height);
        for (int y = 0; y < page.height; ++y) {
            job.FeedRgbRow(std::span<const std::uint8_t>(page.Row(y), static_cast<std::size_t>(page.width) * 3));
        }
        job.EndPage();
    }
    job.Finish();
    return stream;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The image as raster lines of a colour space.
Bytes Line(const RgbImage& image, int y, RasterColour colour) {
    const std::uint8_t* row = image.Row(y);
    if (colour == RasterColour::Rgb) return Bytes(row, row + image.width * 3);
    Bytes line(static_cast<std::size_t>(image.width));
    for (int x = 0; x < image.width; ++x) {
        const auto grey = row[x * 3];
        line[static_cast<std::size_t>(x)] = colour == RasterColour::Black ? static_cast<std::uint8_t>(255 - grey) : grey;
    }
    return line;
}

RgbImage Grey(const RgbImage& image) {
    RgbImage grey = image;
    for (std::size_t i = 0; i < grey.pixels.size(); i += 3) {
        const auto value = static_cast<std::uint8_t>((grey.pixels[i] + grey.pixels[i + 1] + grey.pixels[i + 2]) / 3);
        grey.pixels[i] = grey.pixels[i + 1] = grey.pixels[i + 2] = value;
    }
    return grey;
}

// The image with rows from `from` on white: what a page cut short prints.
RgbImage WhiteFrom(RgbImage image, int from) {
    for (int y = from; y < image.height; ++y) std::fill(image.Row(y), image.Row(y) + image.width * 3, 255);
    return image;
}

struct Recorder {
    Bytes stream;
    ByteSink Sink() {
        return [this](const std::uint8_t* data, std::size_t length) { stream.insert(stream.end(), data, data + length); };
    }
};

void FeedPage(RasterJob& job, const RgbImage& image, int xDpi, int yDpi, RasterColour colour, int lines) {
    ASSERT_TRUE(job.StartPage({image.width, image.height, xDpi, yDpi, colour}));
    for (int y = 0; y < lines; ++y) job.WriteLine(Line(image, y, colour));
}

TEST(RasterJob, PagesAt300And600DpiMakeTheStreamOfInkbandPrint) {
    struct Case {
        const char* preset;
        DitherKind dither;
        int dpi;
        RasterColour colour;
    };
    const Case cases[] = {
        {"normal", DitherKind::Ordered, 600, RasterColour::Rgb},
        {"fine-h", DitherKind::Diffusion, 300, RasterColour::Rgb},
        {"levels-10", DitherKind::Diffusion, 600, RasterColour::Rgb},
        {"mono", DitherKind::Ordered, 300, RasterColour::Grey},
        {"fine", DitherKind::Diffusion, 600, RasterColour::Black},
    };
    const RgbImage colourPage = MakeTestPage(120, 70, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " at " + std::to_string(c.dpi));
        const RgbImage page = c.colour == RasterColour::Rgb ? colourPage : Grey(colourPage);
        Recorder recorder;
        RasterJob job(TicketOf(Settings(c.preset, c.dither)), recorder.Sink());
        FeedPage(job, page, c.dpi, c.dpi, c.colour, page.height);
        EXPECT_TRUE(job.EndPage());
        EXPECT_TRUE(job.Finish());
        EXPECT_EQ(recorder.stream, Reference(Settings(c.preset, c.dither), c.dpi, {page}));
    }
}

// Vertical stripes keep their rows when stretched down the page, so a page
// at half the vertical resolution prints as the same page of doubled rows.
TEST(RasterJob, NonSquareResolutionIsResampledToTheFinerAxis) {
    RgbImage stripes(64, 20);
    for (int y = 0; y < stripes.height; ++y) {
        for (int x = 0; x < stripes.width; ++x) {
            const auto value = static_cast<std::uint8_t>((x / 8) % 2 == 0 ? 30 : 220);
            std::uint8_t* pixel = stripes.Row(y) + x * 3;
            pixel[0] = value;
            pixel[1] = static_cast<std::uint8_t>(255 - value);
            pixel[2] = 128;
        }
    }
    RgbImage doubled(64, 40);
    for (int y = 0; y < doubled.height; ++y) std::copy(stripes.Row(0), stripes.Row(0) + 64 * 3, doubled.Row(y));
    const PrintSettings settings = Settings("normal", DitherKind::Ordered);
    for (const auto& [xDpi, yDpi, printerDpi] : {std::tuple{300, 150, 300}, std::tuple{600, 300, 600}}) {
        Recorder recorder;
        RasterJob job(TicketOf(settings), recorder.Sink());
        FeedPage(job, stripes, xDpi, yDpi, RasterColour::Rgb, stripes.height);
        EXPECT_TRUE(job.EndPage());
        EXPECT_TRUE(job.Finish());
        EXPECT_EQ(recorder.stream, Reference(settings, printerDpi, {doubled})) << xDpi << "x" << yDpi;
    }
}

TEST(RasterJob, WiderOrFinerPagesStartANewModuleJobAndNarrowerOnesDoNot) {
    const PrintSettings settings = Settings("normal", DitherKind::Ordered);
    const RgbImage wide = MakeTestPage(90, 24, 1);
    const RgbImage narrow = MakeTestPage(50, 24, 2);
    Recorder narrowing;
    {
        RasterJob job(TicketOf(settings), narrowing.Sink());
        for (const RgbImage* page : {&wide, &narrow}) {
            FeedPage(job, *page, 600, 600, RasterColour::Rgb, page->height);
            ASSERT_TRUE(job.EndPage());
        }
        ASSERT_TRUE(job.Finish());
    }
    EXPECT_EQ(narrowing.stream, Reference(settings, 600, {wide, narrow}));

    Recorder widening;
    {
        RasterJob job(TicketOf(settings), widening.Sink());
        FeedPage(job, narrow, 600, 600, RasterColour::Rgb, narrow.height);
        ASSERT_TRUE(job.EndPage());
        FeedPage(job, wide, 300, 300, RasterColour::Rgb, wide.height);
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.Finish());
    }
    Bytes expected = Reference(settings, 600, {narrow});
    const Bytes second = Reference(settings, 300, {wide});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(widening.stream, expected);
}

// A raster that ends early, a reader that fails and a cancel all leave the
// page's remaining rows white and end it; only the first two are failures.
TEST(RasterJob, PageCutShortIsCompletedWithWhiteAndEnded) {
    const PrintSettings settings = Settings("fine", DitherKind::Diffusion);
    const RgbImage page = MakeTestPage(80, 48, 3);
    enum class Cut { RasterEnds, ReaderFails, Cancelled };
    for (Cut cut : {Cut::RasterEnds, Cut::ReaderFails, Cut::Cancelled}) {
        Recorder recorder;
        RasterJob job(TicketOf(settings), recorder.Sink());
        FeedPage(job, page, 600, 600, RasterColour::Rgb, 20);
        if (cut == Cut::RasterEnds) {
            EXPECT_FALSE(job.EndPage());
        } else if (cut == Cut::ReaderFails) {
            job.Fail(FailureKind::Document, "the reader failed");
            EXPECT_FALSE(job.WriteLine(Line(page, 20, RasterColour::Rgb)));
        } else {
            job.EndPageEarly();
        }
        EXPECT_EQ(job.Finish(), cut == Cut::Cancelled);
        EXPECT_FALSE(job.StartPage({80, 48, 600, 600, RasterColour::Rgb}));
        EXPECT_EQ(recorder.stream, Reference(settings, 600, {WhiteFrom(page, 20)}));
        if (cut == Cut::RasterEnds) {
            ASSERT_TRUE(job.failure());
            EXPECT_EQ(job.failure()->kind, FailureKind::Document);
            EXPECT_EQ(job.failure()->message, "the raster of page 1 ended after 20 of its 48 lines");
        }
    }
}

void FeedWholePage(RasterJob& job, const RgbImage& image) {
    FeedPage(job, image, 600, 600, RasterColour::Rgb, image.height);
    ASSERT_TRUE(job.EndPage());
}

// Copies are the pages' streams sent again: collated, the whole set after
// the set; uncollated, each page after itself. Page ranges drop whole pages
// of a raster job, read but not printed.
TEST(RasterJob, CopiesRepeatAndPageRangesDropWholePages) {
    const PrintSettings settings = Settings("normal", DitherKind::Ordered);
    std::vector<RgbImage> pages;
    for (int i = 0; i < 4; ++i) pages.push_back(MakeTestPage(70 + i * 5, 32, static_cast<unsigned>(i + 1)));
    struct Case {
        const char* name;
        int copies;
        bool collate;
        std::vector<PageRange> ranges;
        std::vector<std::size_t> printed;  // pages, in the order the stream holds them
    };
    const Case cases[] = {
        {"two collated copies", 2, true, {}, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"two uncollated copies", 2, false, {}, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"pages 2-3", 1, true, {{2, 3}}, {1, 2}},
        {"pages 1 and 4, three copies collated", 3, true, {{1, 1}, {4, 4}}, {0, 3, 0, 3, 0, 3}},
        {"pages 3 to the end, uncollated", 2, false, {{3, INT_MAX}}, {2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobTicket ticket = TicketOf(settings);
        ticket.copies = c.copies;
        ticket.collate = c.collate;
        ticket.pageRanges = c.ranges;
        Recorder recorder;
        RasterJob job(ticket, recorder.Sink());
        // One module job, as wide as the widest page, so that every page's
        // stream is the one a job of them all makes.
        FeedWholePage(job, pages[3]);
        for (std::size_t i = 0; i < 3; ++i) FeedWholePage(job, pages[i]);
        ASSERT_TRUE(job.Finish());
        std::vector<RgbImage> printed;
        // Fed 3, 0, 1, 2: the expected order maps through that.
        const std::size_t fed[] = {3, 0, 1, 2};
        for (const std::size_t index : c.printed) printed.push_back(pages[fed[index]]);
        EXPECT_EQ(recorder.stream, Reference(settings, 600, printed));
        EXPECT_EQ(job.sheetsPrinted(), static_cast<int>(c.printed.size()));
    }
}

// print-color-mode auto: a grey first page prints with black ink only; the
// first colour page after it goes on in the colour layout, in a new module
// job of the same stream.
TEST(RasterJob, AutoColourFollowsTheRasterPages) {
    const RgbImage colour = MakeTestPage(64, 24, 7);
    const RgbImage grey = Grey(colour);
    JobTicket ticket;  // colour mode auto, normal quality, plain paper
    Recorder recorder;
    RasterJob job(ticket, recorder.Sink());
    FeedPage(job, grey, 600, 600, RasterColour::Grey, grey.height);
    ASSERT_TRUE(job.EndPage());
    ASSERT_TRUE(job.settings());
    EXPECT_EQ(job.settings()->codes, PresetCodes("mono"));
    FeedPage(job, colour, 600, 600, RasterColour::Rgb, colour.height);
    ASSERT_TRUE(job.EndPage());
    FeedPage(job, grey, 600, 600, RasterColour::Grey, grey.height);
    ASSERT_TRUE(job.EndPage());
    ASSERT_TRUE(job.Finish());
    EXPECT_EQ(job.settings()->codes, PresetCodes("normal"));
    EXPECT_EQ(recorder.stream, Joined({Reference(Settings("mono", DitherKind::Diffusion), 600, {grey}),
                                       Reference(Settings("normal", DitherKind::Diffusion), 600, {colour, grey})}));
}

TEST(RasterJob, FailuresAreRecordedOnceAndLaterCallsDoNothing) {
    const RgbImage page = MakeTestPage(60, 40, 4);
    {
        // The device fails after the first segments: nothing more is written.
        std::size_t calls = 0;
        RasterJob job(TicketOf(Settings("normal", DitherKind::Ordered)), [&](const std::uint8_t*, std::size_t) {
            if (++calls > 2) throw OutputWriteError("no paper path");
        });
        ASSERT_TRUE(job.StartPage({60, 40, 600, 600, RasterColour::Rgb}));
        bool failedAt = false;
        for (int y = 0; y < 40 && !failedAt; ++y) failedAt = !job.WriteLine(Line(page, y, RasterColour::Rgb));
        EXPECT_TRUE(failedAt);
        const std::size_t written = calls;
        EXPECT_FALSE(job.EndPage());
        EXPECT_FALSE(job.Finish());
        EXPECT_EQ(calls, written);
        ASSERT_TRUE(job.failure());
        EXPECT_EQ(job.failure()->kind, FailureKind::Output);
        EXPECT_NE(job.failure()->message.find("no paper path"), std::string::npos);
    }
    {
        // Codes that select no layout: nothing is written at all.
        JobTicket noLayout;
        noLayout.mode = ModeCodes{15, 7, 0, 0, 0};
        Recorder recorder;
        RasterJob job(noLayout, recorder.Sink());
        EXPECT_FALSE(job.StartPage({60, 40, 600, 600, RasterColour::Rgb}));
        EXPECT_FALSE(job.Finish());
        ASSERT_TRUE(job.failure());
        EXPECT_EQ(job.failure()->kind, FailureKind::Mode);
        EXPECT_TRUE(recorder.stream.empty());
    }
    {
        // A line shorter than the page: the page is ended white, the job fails.
        const PrintSettings settings = Settings("normal", DitherKind::Ordered);
        Recorder recorder;
        RasterJob job(TicketOf(settings), recorder.Sink());
        ASSERT_TRUE(job.StartPage({60, 40, 600, 600, RasterColour::Rgb}));
        EXPECT_FALSE(job.WriteLine(Bytes(10, 0)));
        job.Fail(FailureKind::Output, "a second failure is not recorded");
        EXPECT_FALSE(job.Finish());
        EXPECT_EQ(job.failure()->kind, FailureKind::Document);
        EXPECT_EQ(recorder.stream, Reference(settings, 600, {WhiteFrom(page, 0)}));
    }
}

}  // namespace
}  // namespace inkband::host::testing
