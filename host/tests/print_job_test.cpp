// The streaming print job of inkband/host.h driven the way a printer
// application would: row by row, grey or colour, with its misuse and the
// module's refusals reported as HostErrors of their own kinds.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "inkband/decode/stream_decoder.h"
#include "inkband/host.h"
#include "print/halftoned_row.h"
#include "print/ink_model.h"
#include "print/page_rasterizer.h"
#include "print_images.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

using Stream = std::vector<std::uint8_t>;

ByteSink AppendTo(Stream& stream) {
    return [&stream](const std::uint8_t* data, std::size_t length) { stream.insert(stream.end(), data, data + length); };
}

PrintSettings SettingsOf(const char* preset) {
    PrintSettings settings;
    settings.codes = PresetCodes(preset);
    return settings;
}

// Random grey levels, and the same page as RGB with three equal components.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
    RgbImage rgb;
};

GreyPage MakeGreyPage(int width, int height, unsigned seed) {
    GreyPage page{width, height, {}, MakeNoise(width, height, seed)};
    for (std::size_t p = 0; p < page.rgb.pixels.size(); p += 3) {
        page.grey.push_back(page.rgb.pixels[p]);
        page.rgb.pixels[p + 1] = page.rgb.pixels[p + 2] = page.rgb.pixels[p];
    }
    return page;
}

void FeedGreyPage(PrintJob& job, const GreyPage& page) {
    job.BeginPage(page.width, page.height);
    for (int y = 0; y < page.height; ++y) {
        job.FeedGreyRow({page.grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width),
                         static_cast<std::size_t>(page.width)});
    }
    job.EndPage();
}

void FeedRgbRows(PrintJob& job, const RgbImage& image) {
    for (int y = 0; y < image.height; ++y) job.FeedRgbRow({image.Row(y), static_cast<std::size_t>(image.width) * 3});
}

// A grey row is its RGB equal: the streams agree byte for byte, in modes with
// and without black ink and in the ten-plane layouts.
TEST(StreamingJob, GreyRowsPrintAsTheirRgbEqual) {
    for (const char* preset : {"mono", "draft", "fine", "normal-kk", "levels-10"}) {
        SCOPED_TRACE(preset);
        const PrintSettings settings = SettingsOf(preset);
        const GreyPage first = MakeGreyPage(45, 21, 5);
        const GreyPage second = MakeGreyPage(30, 9, 6);

        Stream fromGrey;
        PrintJob job(settings, 45, AppendTo(fromGrey));
        FeedGreyPage(job, first);
        FeedGreyPage(job, second);
        job.Finish();

        Stream fromRgb;
        PrintImages(settings, {first.rgb, second.rgb}, AppendTo(fromRgb));
        ASSERT_FALSE(fromGrey.empty());
        EXPECT_EQ(fromGrey, fromRgb);
        EXPECT_TRUE(decode::DecodeStream(fromGrey).ok());
    }
}

// Records the hooks in the order they come, and the stream's size at each.
class HookRecorder : public PrintObserver {
public:
    explicit HookRecorder(const Stream& stream) : stream_(stream) {}

    void OnPageStart(int page, int width, int height) override {
        events.push_back("start " + std::to_string(page) + " " + std::to_string(width) + "x" + std::to_string(height));
        pageStartBytes = stream_.size();
    }
    void OnPlaneRow(int page, int row, int plane, const std::uint8_t* /*levels*/, int width) override {
        events.push_back("plane " + std::to_string(page) + ":" + std::to_string(row) + ":" + std::to_string(plane) +
                         " " + std::to_string(width));
    }
    void OnRowDone(int page, int row) override {
        events.push_back("row " + std::to_string(page) + ":" + std::to_string(row));
    }
    void OnPageEnd(int page, std::size_t bytes) override {
        events.push_back("end " + std::to_string(page));
        EXPECT_EQ(bytes, stream_.size() - pageStartBytes) << "page " << page;
    }

    std::vector<std::string> events;

private:
    const Stream& stream_;
    std::size_t pageStartBytes = 0;
};

TEST(StreamingJob, ObserverSeesEveryPlaneRowAndThePagesShareOfTheStream) {
    Stream stream;
    HookRecorder recorder(stream);
    PrintJob job(SettingsOf("mono"), 8, AppendTo(stream), &recorder);
    job.BeginPage(8, 2);
    FeedRgbRows(job, MakeTestPage(8, 2, 1));
    const std::size_t firstPage = job.EndPage();
    job.BeginPage(3, 1);
    FeedRgbRows(job, MakeTestPage(3, 1, 2));
    const std::size_t secondPage = job.EndPage();
    job.Finish();

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start 1 8x2", "plane 1:0:0 8", "row 1:0", "plane 1:1:0 8",
                                                          "row 1:1", "end 1", "start 2 3x1", "plane 2:0:0 3", "row 2:0",
                                                          "end 2"}));
    EXPECT_EQ(firstPage + secondPage, stream.size());
    const decode::StreamDecodeResult decoded = decode::DecodeStream(stream);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.pages.size(), 2U);
}

// Worker threads build rows ahead of the module, a batch at a time: the
// stream and what the observer sees are those of one thread, for 2, 4 and 8
// threads, for either dither, with grey and colour pages of several batches
// and a page shorter than one, in layouts of five input planes (two
// halftoning chains side by side).
TEST(ThreadedJob, WritesWhatOneThreadWrites) {
    struct Run {
        Stream stream;
        std::vector<std::string> events;
    };
    const RgbImage colour = MakeTestPage(157, 151, 7);
    const GreyPage grey = MakeGreyPage(120, 70, 8);
    const RgbImage small = MakeTestPage(31, 5, 9);
    for (const DitherKind dither : {DitherKind::Diffusion, DitherKind::Ordered}) {
        for (const char* preset : {"fine-h", "levels-10"}) {
            SCOPED_TRACE(std::string(preset) + (dither == DitherKind::Ordered ? ", ordered" : ", diffusion"));
            const auto print = [&](int threads) {
                PrintSettings settings = SettingsOf(preset);
                settings.dither = dither;
                settings.threads = threads;
                Run run;
                HookRecorder recorder(run.stream);
                PrintJob job(settings, 157, AppendTo(run.stream), &recorder);
                job.BeginPage(colour.width, colour.height);
                FeedRgbRows(job, colour);
                job.EndPage();
                FeedGreyPage(job, grey);
                job.BeginPage(small.width, small.height);
                FeedRgbRows(job, small);
                job.EndPage();
                job.Finish();
                run.events = recorder.events;
                return run;
            };
            const Run one = print(1);
            ASSERT_FALSE(one.stream.empty());
            for (const int threads : {2, 4, 8}) {
                const Run more = print(threads);
                EXPECT_TRUE(one.stream == more.stream) << "the streams differ with " << threads << " threads";
                EXPECT_EQ(one.events, more.events) << threads << " threads";
            }
        }
    }
}

// Keeps the levels of every plane row the observer is shown.
class LevelRecorder : public PrintObserver {
public:
    void OnPlaneRow(int /*page*/, int /*row*/, int /*plane*/, const std::uint8_t* levels, int width) override {
        rows.emplace_back(levels, levels + width);
    }
    std::vector<std::vector<std::uint8_t>> rows;
};

// The rows of `image` halftoned as the pages a document job reads ahead
// are, by a rasterizer of their own, and kept in the rows' format.
std::vector<std::uint8_t> HalftonedAhead(const PrintSettings& settings, const RgbImage& image) {
    const ModeDescription mode = PrintableMode(settings.codes);
    const Separator separator(InputLetters(mode));
    const HalftonedRowFormat format(mode);
    std::vector<std::uint8_t> kept;
    PageRasterizer rasterizer(mode, separator, settings.dither, image.width, image.height, nullptr,
                              [&](RasterLine& line, const std::uint8_t* const*) { format.Keep(line, kept); });
    for (int y = 0; y < image.height; ++y) rasterizer.FeedRow(image.Row(y), RowPixels::Rgb);
    return kept;
}

// Rows halftoned ahead and kept cut to their inked bytes are, given back,
// the rows the job halftones itself: the same stream and the same levels
// for the observer, at every depth, for either dither, on a page narrower
// than the job's lines and one with white margins and blank rows.
TEST(StreamingJob, RowsHalftonedAheadPrintAsTheirPixelRows) {
    RgbImage margins = MakeTestPage(61, 40, 14);
    for (int y = 0; y < margins.height; ++y) {
        for (int x = 0; x < margins.width; ++x) {
            if (y < 5 || y > 30 || x < 9 || x > 50) std::fill_n(margins.Row(y) + x * 3, 3, std::uint8_t{255});
        }
    }
    const std::vector<RgbImage> pages = {MakeTestPage(157, 37, 13), margins};
    for (const DitherKind dither : {DitherKind::Diffusion, DitherKind::Ordered}) {
        for (const char* preset : {"mono", "fine-h", "levels-10", "normal-kk"}) {
            SCOPED_TRACE(std::string(preset) + (dither == DitherKind::Ordered ? ", ordered" : ", diffusion"));
            PrintSettings settings = SettingsOf(preset);
            settings.dither = dither;
            Stream fed, given;
            LevelRecorder fedLevels, givenLevels;
            PrintJob feeding(settings, 157, AppendTo(fed), &fedLevels);
            PrintJob giving(settings, 157, AppendTo(given), &givenLevels);
            const HalftonedRowFormat format(PrintableMode(settings.codes));
            for (const RgbImage& page : pages) {
                feeding.BeginPage(page.width, page.height);
                FeedRgbRows(feeding, page);
                feeding.EndPage();
                const std::vector<std::uint8_t> kept = HalftonedAhead(settings, page);
                giving.BeginPage(page.width, page.height);
                const std::uint8_t* at = kept.data();
                HalftonedRow row;
                for (int y = 0; y < page.height; ++y) {
                    at = format.Read(at, row);
                    giving.FeedHalftonedRow(row);
                }
                EXPECT_EQ(at, kept.data() + kept.size());
                giving.EndPage();
            }
            feeding.Finish();
            giving.Finish();
            ASSERT_FALSE(fed.empty());
            EXPECT_TRUE(given == fed) << "the streams differ";
            EXPECT_TRUE(givenLevels.rows == fedLevels.rows) << "the observer's levels differ";
        }
    }
}

// A page cut after some of its rows is the page of those rows alone: the
// same stream, one thread or four (whose rows wait in batches when the cut
// comes), and the job goes on with its next page.
TEST(StreamingJob, ACutPageIsThePageOfItsRowsFed) {
    const RgbImage page = MakeTestPage(157, 151, 11);
    const RgbImage next = MakeTestPage(40, 9, 12);
    for (const int rows : {0, 1, 45, 150}) {
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(threads) + " threads");
            PrintSettings settings = SettingsOf("fine-h");
            settings.threads = threads;
            const auto print = [&](int declared) {
                Stream stream;
                PrintJob job(settings, 157, AppendTo(stream));
                job.BeginPage(page.width, declared);
                for (int y = 0; y < rows; ++y) job.FeedRgbRow({page.Row(y), static_cast<std::size_t>(page.width) * 3});
                if (declared == rows) {
                    job.EndPage();
                } else {
                    job.CutPage();
                }
                job.BeginPage(next.width, next.height);
                FeedRgbRows(job, next);
                job.EndPage();
                job.Finish();
                return stream;
            };
            const Stream cut = print(page.height);
            EXPECT_TRUE(cut == print(rows)) << "the cut page differs from a page of its rows";
            EXPECT_TRUE(decode::DecodeStream(cut).ok());
        }
    }
}

void ExpectHostError(const std::function<void()>& action, ExitCode kind, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
        EXPECT_EQ(error.code(), kind);
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
}

void IgnoreStream(const std::uint8_t*, std::size_t) {}

// Each error names its cause, with the kind a host tells them apart by.
TEST(StreamingJobErrors, SettingsThatCannotPrint) {
    PrintSettings noLayout;
    noLayout.codes = {0, 50, 0, 0, 0};
    const PrintSettings normal = SettingsOf("normal");
    struct Case {
        const char* name;
        PrintSettings settings;
        int lineWidth;
        ExitCode kind;
        const char* message;
    };
    const Case cases[] = {
        {"mode without layout", noLayout, 10, kExitBadMode, "the print mode has no layout (quality 0, media 50"},
        {"line width the mode cannot carry", normal, WidestPage(normal) + 1, kExitTooWide, "the job's widest page is"},
        {"no line width", normal, 0, kExitFailure, "line width of at least 1 pixel"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ExpectHostError([&test] { PrintJob job(test.settings, test.lineWidth, IgnoreStream); }, test.kind, test.message);
    }
    ExpectHostError([] { PresetCodes("photo"); }, kExitBadMode, "unknown mode 'photo'; the modes are: mono");
    ExpectHostError([&noLayout] { WidestPage(noLayout); }, kExitBadMode, "has no layout");
}

TEST(StreamingJobErrors, PagesAndRowsOutOfPlace) {
    const std::vector<std::uint8_t> row(12, 128);
    struct Case {
        const char* name;
        std::function<void(PrintJob&)> steps;  // on a job of 4-pixel lines
        ExitCode kind;
        const char* message;
    };
    const Case cases[] = {
        {"page wider than the job", [](PrintJob& job) { job.BeginPage(5, 1); }, kExitTooWide,
         "page 1 is 5 pixels wide; the job was opened for pages of at most 4 pixels"},
        {"page without pixels", [](PrintJob& job) { job.BeginPage(0, 1); }, kExitBadImage, "page 1 has no pixels: 0 x 1"},
        {"row before any page", [&row](PrintJob& job) { job.FeedRgbRow(row); }, kExitFailure,
         "FeedRgbRow with no page begun"},
        {"row of the wrong length",
         [&row](PrintJob& job) {
             job.BeginPage(4, 1);
             job.FeedGreyRow(row);
         },
         kExitFailure, "FeedGreyRow takes 4 bytes for a row of page 1 (4 pixels), not 12"},
        {"row past the page's height",
         [&row](PrintJob& job) {
             job.BeginPage(4, 1);
             job.FeedRgbRow(row);
             job.FeedRgbRow(row);
         },
         kExitFailure, "FeedRgbRow after the last of the 1 rows of page 1"},
        {"page ended before its last row",
         [&row](PrintJob& job) {
             job.BeginPage(4, 2);
             job.FeedRgbRow(row);
             job.EndPage();
         },
         kExitFailure, "EndPage after 1 of the 2 rows of page 1"},
        {"pixel row after halftoned rows",
         [&row](PrintJob& job) {
             job.BeginPage(4, 2);
             job.FeedHalftonedRow(HalftonedRow{});
             job.FeedRgbRow(row);
         },
         kExitFailure, "a pixel row after halftoned rows of page 1"},
        {"halftoned row after pixel rows",
         [&row](PrintJob& job) {
             job.BeginPage(4, 2);
             job.FeedRgbRow(row);
             job.FeedHalftonedRow(HalftonedRow{});
         },
         kExitFailure, "FeedHalftonedRow after pixel rows of page 1"},
        {"halftoned row past the page's height",
         [](PrintJob& job) {
             job.BeginPage(4, 0);
             job.FeedHalftonedRow(HalftonedRow{});
         },
         kExitFailure, "FeedHalftonedRow after the last of the 0 rows of page 1"},
        {"page begun inside a page",
         [](PrintJob& job) {
             job.BeginPage(4, 1);
             job.BeginPage(4, 1);
         },
         kExitFailure, "BeginPage while page 1 is open"},
        {"job finished inside a page",
         [&row](PrintJob& job) {
             job.BeginPage(4, 2);
             job.FeedRgbRow(row);
             job.Finish();
         },
         kExitFailure, "Finish while page 1 is open (1 of 2 rows fed)"},
        {"page after Finish",
         [](PrintJob& job) {
             job.Finish();
             job.BeginPage(4, 1);
         },
         kExitFailure, "BeginPage after Finish"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PrintJob job(SettingsOf("normal"), 4, IgnoreStream);
        ExpectHostError([&] { test.steps(job); }, test.kind, test.message);
    }
}

// The variant flow sets no page up and takes no rows: the module's refusal,
// by call, row, page and result.
TEST(StreamingJobErrors, ModuleRefusalNamesTheCall) {
    PrintSettings variant = SettingsOf("normal");
    variant.variant = true;
    PrintJob job(variant, 4, IgnoreStream);
    job.BeginPage(4, 1);
    ExpectHostError([&job] { job.FeedRgbRow(std::vector<std::uint8_t>(12, 128)); }, kExitModuleError,
                    "the module refused OutputProduceTwo for row 0 of page 1: OUTPUT_OUT_OF_ORDER (-256");
}

// Misuse is refused before the module sees it: the job goes on and prints
// what it would have printed without the refused calls.
TEST(StreamingJobErrors, RefusedMisuseLeavesTheJobAsItWas) {
    const PrintSettings settings = SettingsOf("fine");
    const RgbImage page = MakeTestPage(20, 6, 4);
    Stream expected;
    PrintImages(settings, {page}, AppendTo(expected));

    Stream stream;
    PrintJob job(settings, 20, AppendTo(stream));
    EXPECT_THROW(job.EndPage(), HostError);
    job.BeginPage(20, 6);
    EXPECT_THROW(job.FeedRgbRow({page.Row(0), 10}), HostError);
    EXPECT_THROW(job.EndPage(), HostError);
    FeedRgbRows(job, page);
    EXPECT_THROW(job.FeedRgbRow({page.Row(0), 60}), HostError);
    job.EndPage();
    job.Finish();
    EXPECT_EQ(stream, expected);
}

// After the module refused a call, or the writer failed, the job is over:
// every further call is refused, and destroying it closes the module's job.
TEST(StreamingJobErrors, AFailedCallLeavesTheJobOnlyToDestroy) {
    const std::vector<std::uint8_t> row(4 * 3, 0);
    PrintSettings variant = SettingsOf("normal");
    variant.variant = true;
    PrintJob refused(variant, 4, IgnoreStream);
    refused.BeginPage(4, 2);
    EXPECT_THROW(refused.FeedRgbRow(row), HostError);
    ExpectHostError([&] { refused.FeedRgbRow(row); }, kExitFailure, "FeedRgbRow after a failed call");
    ExpectHostError([&] { refused.EndPage(); }, kExitFailure, "EndPage after a failed call");
    ExpectHostError([&] { refused.Finish(); }, kExitFailure, "Finish after a failed call");

    // The writer's own exception reaches the caller as it was thrown.
    PrintJob unwritable(SettingsOf("normal"), 4, [](const std::uint8_t*, std::size_t) {
        throw std::runtime_error("disk full");
    });
    unwritable.BeginPage(4, 1);
    try {
        unwritable.FeedRgbRow(row);
        unwritable.EndPage();
        ADD_FAILURE() << "the page ended without writing";
    } catch (const HostError& error) {
        ADD_FAILURE() << "the writer's error was replaced: " << error.what();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_THROW(unwritable.Finish(), HostError);
}

// A job whose workers are still building rows when a row fails: the error
// reaches the caller from a later call, the job is over, and destroying it
// waits for the workers (no hang, nothing left behind under ASan).
TEST(ThreadedJobErrors, ARowFailingMidPageEndsTheJobCleanly) {
    const RgbImage page = MakeTestPage(64, 200, 3);
    PrintSettings settings = SettingsOf("fine");
    settings.threads = 4;

    // The writer fails once the page is under way.
    std::size_t written = 0;
    PrintJob unwritable(settings, 64, [&written](const std::uint8_t*, std::size_t length) {
        written += length;
        if (written > 500) throw std::runtime_error("disk full");
    });
    unwritable.BeginPage(page.width, page.height);
    int fed = 0;
    try {
        for (; fed < page.height; ++fed) unwritable.FeedRgbRow({page.Row(fed), static_cast<std::size_t>(page.width) * 3});
        ADD_FAILURE() << "the page was written whole";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_LT(fed, page.height);
    ExpectHostError([&] { unwritable.FeedRgbRow({page.Row(0), static_cast<std::size_t>(page.width) * 3}); },
                    kExitFailure, "FeedRgbRow after a failed call");

    // The module refuses the first row; the error names it, from whichever
    // call sends it.
    PrintSettings variant = settings;
    variant.variant = true;
    PrintJob refused(variant, 64, IgnoreStream);
    refused.BeginPage(page.width, page.height);
    ExpectHostError(
        [&] {
            for (int y = 0; y < page.height; ++y) refused.FeedRgbRow({page.Row(y), static_cast<std::size_t>(page.width) * 3});
        },
        kExitModuleError, "the module refused OutputProduceTwo for row 0 of page 1");

    // A job dropped with rows in flight.
    {
        PrintJob dropped(settings, 64, IgnoreStream);
        dropped.BeginPage(page.width, page.height);
        for (int y = 0; y < 70; ++y) dropped.FeedRgbRow({page.Row(y), static_cast<std::size_t>(page.width) * 3});
    }
}

}  // namespace
}  // namespace inkband::host::testing
