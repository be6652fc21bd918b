// Raster pages into host print jobs: the stream must be the one `inkband
// print` makes of the same pixels, and a failure must leave every page the
// stream began terminated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rgb_image.h"
#include "print_images.h"
#include "raster_job.h"
#include "test_images.h"

namespace inkband::printer_app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The resolution is not set here: Reference fills it in for the expected stream, while a RasterJob
// is told it page by page through StartPage.
host::PrintSettings Settings(const char* preset, host::DitherKind dither) {
    host::PrintSettings settings;
    settings.codes = host::PresetCodes(preset);
    settings.dither = dither;
    return settings;
}

// Builds the expected stream by running the same settings and pixels through PrintImages and
// joining the chunks it hands over. The settings come by value, so setting the resolution does not
// touch the caller's copy. All the pages given share that one resolution; a test that changes it
// between pages has to join two results.
Bytes Reference(host::PrintSettings settings, int dpi, const std::vector<host::testing::RgbImage>& pages) {
    settings.resolution = dpi;
    Bytes stream;
    host::testing::PrintImages(settings, pages, [&](const std::uint8_t* data, std::size_t length) {
        stream.insert(stream.end(), data, data + length);
    });
    return stream;
}

// The image as raster lines of a colour space.
Bytes Line(const host::testing::RgbImage& image, int y, RasterColour colour) {
    const std::uint8_t* row = image.Row(y);
    // An RGB line is the image row as it stands, three bytes a pixel; the other colour spaces send
    // one byte a pixel.
    if (colour == RasterColour::Rgb) return Bytes(row, row + image.width * 3);
    Bytes line(static_cast<std::size_t>(image.width));
    for (int x = 0; x < image.width; ++x) {
        // Only the first channel is read, so an image sent as Grey or Black must already have
        // three equal channels, as Grey() makes them. Otherwise the line and the reference image
        // would hold different pixels.
        const auto grey = row[x * 3];
        // Black counts ink, not light: grey 200 is sent as 55, and white (255) as 0.
        line[static_cast<std::size_t>(x)] = colour == RasterColour::Black ? static_cast<std::uint8_t>(255 - grey) : grey;
    }
    return line;
}

// Sets all three channels to their truncated mean, so that the RGB image given to Reference and
// the single channel sent by Line describe the same pixel. For example 10, 20, 33 gives 63 / 3 =
// 21. The sum is computed as int, so it cannot wrap at 255.
host::testing::RgbImage Grey(const host::testing::RgbImage& image) {
    host::testing::RgbImage grey = image;
    for (std::size_t i = 0; i < grey.pixels.size(); i += 3) {
        const auto value = static_cast<std::uint8_t>((grey.pixels[i] + grey.pixels[i + 1] + grey.pixels[i + 2]) / 3);
        grey.pixels[i] = grey.pixels[i + 1] = grey.pixels[i + 2] = value;
    }
    return grey;
}

// The image with rows from `from` on white: what a page cut short prints.
host::testing::RgbImage WhiteFrom(host::testing::RgbImage image, int from) {
    // With `from` 0 the whole page turns white; with `from` equal to the height nothing changes.
    for (int y = from; y < image.height; ++y) std::fill(image.Row(y), image.Row(y) + image.width * 3, 255);
    return image;
}

struct Recorder {
    Bytes stream;
    // The sink holds a pointer to this recorder, so the recorder must stay in place and outlive
    // the job that writes to it; the tests declare it before the job.
    host::ByteSink Sink() {
        return [this](const std::uint8_t* data, std::size_t length) { stream.insert(stream.end(), data, data + length); };
    }
};

// Starts a page and sends its first `lines` rows, leaving the page open so that the caller chooses
// how it ends. Fewer lines than the image has rows make a page cut short. A failed ASSERT_TRUE
// returns from this helper only; the calling test carries on. What WriteLine returns is not
// checked here.
void FeedPage(RasterJob& job, const host::testing::RgbImage& image, int xDpi, int yDpi, RasterColour colour, int lines) {
    ASSERT_TRUE(job.StartPage({image.width, image.height, xDpi, yDpi, colour}));
    for (int y = 0; y < lines; ++y) job.WriteLine(Line(image, y, colour));
}

TEST(RasterJob, PagesAt300And600DpiMakeTheStreamOfInkbandPrint) {
    struct Case {
        const char* preset;
        host::DitherKind dither;
        int dpi;
        RasterColour colour;
    };
    const Case cases[] = {
        {"normal", host::DitherKind::Ordered, 600, RasterColour::Rgb},
        {"fine-h", host::DitherKind::Diffusion, 300, RasterColour::Rgb},
        {"levels-10", host::DitherKind::Diffusion, 600, RasterColour::Rgb},
        {"mono", host::DitherKind::Ordered, 300, RasterColour::Grey},
        {"fine", host::DitherKind::Diffusion, 600, RasterColour::Black},
    };
    const host::testing::RgbImage colourPage = host::testing::MakeTestPage(120, 70, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " at " + std::to_string(c.dpi));
        // The reference has to be grey too when one channel is sent, or it would print colours the
        // raster never carried.
        const host::testing::RgbImage page = c.colour == RasterColour::Rgb ? colourPage : Grey(colourPage);
        Recorder recorder;
        RasterJob job(Settings(c.preset, c.dither), recorder.Sink());
        FeedPage(job, page, c.dpi, c.dpi, c.colour, page.height);
        EXPECT_TRUE(job.EndPage());
        EXPECT_TRUE(job.Finish());
        EXPECT_EQ(recorder.stream, Reference(Settings(c.preset, c.dither), c.dpi, {page}));
    }
}

// Vertical stripes keep their rows when stretched down the page, so a page
// at half the vertical resolution prints as the same page of doubled rows.
TEST(RasterJob, NonSquareResolutionIsResampledToTheFinerAxis) {
    host::testing::RgbImage stripes(64, 20);
    for (int y = 0; y < stripes.height; ++y) {
        for (int x = 0; x < stripes.width; ++x) {
            const auto value = static_cast<std::uint8_t>((x / 8) % 2 == 0 ? 30 : 220);
            std::uint8_t* pixel = stripes.Row(y) + x * 3;
            pixel[0] = value;
            pixel[1] = static_cast<std::uint8_t>(255 - value);
            pixel[2] = 128;
        }
    }
    host::testing::RgbImage doubled(64, 40);
    // Every row of the stripes is the same, so row 0 copied 40 times is the image stretched to
    // twice its height.
    for (int y = 0; y < doubled.height; ++y) std::copy(stripes.Row(0), stripes.Row(0) + 64 * 3, doubled.Row(y));
    const host::PrintSettings settings = Settings("normal", host::DitherKind::Ordered);
    // The third value is the finer of the two resolutions, at which the reference prints. At
    // 300x150 the 20 rows sent become 40 at 300 dpi, while the 64 columns stay as they are.
    for (const auto& [xDpi, yDpi, printerDpi] : {std::tuple{300, 150, 300}, std::tuple{600, 300, 600}}) {
        Recorder recorder;
        RasterJob job(settings, recorder.Sink());
        FeedPage(job, stripes, xDpi, yDpi, RasterColour::Rgb, stripes.height);
        EXPECT_TRUE(job.EndPage());
        EXPECT_TRUE(job.Finish());
        EXPECT_EQ(recorder.stream, Reference(settings, printerDpi, {doubled})) << xDpi << "x" << yDpi;
    }
}

TEST(RasterJob, WiderOrFinerPagesStartANewModuleJobAndNarrowerOnesDoNot) {
    const host::PrintSettings settings = Settings("normal", host::DitherKind::Ordered);
    const host::testing::RgbImage wide = host::testing::MakeTestPage(90, 24, 1);
    const host::testing::RgbImage narrow = host::testing::MakeTestPage(50, 24, 2);
    Recorder narrowing;
    {
        RasterJob job(settings, narrowing.Sink());
        for (const host::testing::RgbImage* page : {&wide, &narrow}) {
            FeedPage(job, *page, 600, 600, RasterColour::Rgb, page->height);
            ASSERT_TRUE(job.EndPage());
        }
        ASSERT_TRUE(job.Finish());
    }
    // Both pages stay in one module job, so the stream equals a single PrintImages run over the
    // two.
    EXPECT_EQ(narrowing.stream, Reference(settings, 600, {wide, narrow}));

    Recorder widening;
    {
        RasterJob job(settings, widening.Sink());
        FeedPage(job, narrow, 600, 600, RasterColour::Rgb, narrow.height);
        ASSERT_TRUE(job.EndPage());
        FeedPage(job, wide, 300, 300, RasterColour::Rgb, wide.height);
        ASSERT_TRUE(job.EndPage());
        ASSERT_TRUE(job.Finish());
    }
    // The second page is wider (90 against 50) and changes the resolution, so the expected stream
    // is two complete runs, one after the other.
    Bytes expected = Reference(settings, 600, {narrow});
    const Bytes second = Reference(settings, 300, {wide});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(widening.stream, expected);
}

// A raster that ends early, a reader that fails and a cancel all leave the
// page's remaining rows white and end it; only the first two are failures.
TEST(RasterJob, PageCutShortIsCompletedWithWhiteAndEnded) {
    const host::PrintSettings settings = Settings("fine", host::DitherKind::Diffusion);
    const host::testing::RgbImage page = host::testing::MakeTestPage(80, 48, 3);
    enum class Cut { RasterEnds, ReaderFails, Cancelled };
    for (Cut cut : {Cut::RasterEnds, Cut::ReaderFails, Cut::Cancelled}) {
        Recorder recorder;
        RasterJob job(settings, recorder.Sink());
        // Sends rows 0 to 19 of 48, so each way of ending must leave rows 20 to 47 white.
        FeedPage(job, page, 600, 600, RasterColour::Rgb, 20);
        if (cut == Cut::RasterEnds) {
            EXPECT_FALSE(job.EndPage());
        } else if (cut == Cut::ReaderFails) {
            job.Fail(FailureKind::Document, "the reader failed", host::job_reason::kDocumentFormatError);
            // Row 20 is refused after the failure and must not reach the stream, which is compared
            // below with white from row 20 on.
            EXPECT_FALSE(job.WriteLine(Line(page, 20, RasterColour::Rgb)));
        } else {
            job.EndPageEarly();
        }
        EXPECT_EQ(job.Finish(), cut == Cut::Cancelled);
        // A finished job takes no further page, even after a cancel that counted as success. The
        // stream is compared afterwards, so this refused call must not have added to it.
        EXPECT_FALSE(job.StartPage({80, 48, 600, 600, RasterColour::Rgb}));
        EXPECT_EQ(recorder.stream, Reference(settings, 600, {WhiteFrom(page, 20)}));
        if (cut == Cut::RasterEnds) {
            ASSERT_TRUE(job.failure());
            EXPECT_EQ(job.failure()->kind, FailureKind::Document);
            EXPECT_EQ(job.failure()->message, "the raster of page 1 ended after 20 of its 48 lines");
        }
    }
}

TEST(RasterJob, FailuresAreRecordedOnceAndLaterCallsDoNothing) {
    const host::testing::RgbImage page = host::testing::MakeTestPage(60, 40, 4);
    {
        // The device fails after the first segments: nothing more is written.
        std::size_t calls = 0;
        // Two calls succeed and the third throws. The counter goes up before the throw, so it
        // includes the failing call.
        RasterJob job(Settings("normal", host::DitherKind::Ordered), [&](const std::uint8_t*, std::size_t) {
            if (++calls > 2) throw DeviceWriteError("no paper path");
        });
        ASSERT_TRUE(job.StartPage({60, 40, 600, 600, RasterColour::Rgb}));
        bool failedAt = false;
        // Stops at the first refused line. The exception from the sink must come back as a false
        // result, and within the 40 lines, not only when the page ends.
        for (int y = 0; y < 40 && !failedAt; ++y) failedAt = !job.WriteLine(Line(page, y, RasterColour::Rgb));
        EXPECT_TRUE(failedAt);
        // Taken after the failure: EndPage and Finish must not call the sink again, not even to
        // terminate the page.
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
        host::PrintSettings noLayout;
        noLayout.codes = {15, 7, 0, 0, 0};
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
        const host::PrintSettings settings = Settings("normal", host::DitherKind::Ordered);
        Recorder recorder;
        RasterJob job(settings, recorder.Sink());
        ASSERT_TRUE(job.StartPage({60, 40, 600, 600, RasterColour::Rgb}));
        // A line of this page takes 60 * 3 = 180 bytes; 10 are given.
        EXPECT_FALSE(job.WriteLine(Bytes(10, 0)));
        job.Fail(FailureKind::Output, "a second failure is not recorded", host::job_reason::kAbortedBySystem);
        EXPECT_FALSE(job.Finish());
        EXPECT_EQ(job.failure()->kind, FailureKind::Document);
        // None of the short line is printed: the page is white from row 0.
        EXPECT_EQ(recorder.stream, Reference(settings, 600, {WhiteFrom(page, 0)}));
    }
}

}  // namespace
}  // namespace inkband::printer_app
