// Document pages through the host's pipeline: PDF pages rendered straight at
// the size and turn they print land where resampling a rendering would put
// them, and the pages read ahead on threads make the one-thread stream, fail
// where it fails, and let go at once of pages a stopped job never prints; a
// photo alone in its job, decoded on a thread of its own, makes the
// one-thread stream, whole, cut short or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "inkband/document_job.h"
#include "inkband/png_writer.h"
#include "inkband/raster_job.h"
#include "job/document_page.h"
#include "layout/page_geometry.h"
#include "layout/placement.h"
#include "layout/row_resampler.h"
#include "scratch_directory.h"
#include "test_images.h"
#include "write_pdf.h"

namespace inkband::host::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A square in the top left corner and a bar towards the bottom right, so
// that every turn and every crop shows.
const std::string kCornerAndBar = "0 g 0 176 40 40 re f 0 0 1 rg 150 20 100 30 re f";

// Dark pixels (red below half) of a sheet's RGB rows.
struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    void Take(std::span<const std::uint8_t> row) {
        for (std::size_t x = 0; x < row.size(); x += 3) dark.push_back(row[x] < 128);
    }
};

// Pixels dark in `a` with no dark pixel of `b` within `reach` pixels.
int Unmatched(const Sheet& a, const Sheet& b, int reach) {
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!a.At(x, y)) continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy) {
                for (int dx = -reach; dx <= reach && !near; ++dx) near = b.At(x + dx, y + dy);
            }
            count += near ? 0 : 1;
        }
    }
    return count;
}

TEST(DocumentPages, PdfPagesRenderedAtPrintSizeLandWhereResamplingPutsThem) {
    ScratchDirectory directory;
    const std::string path = directory.File("corner.pdf");
    WriteFile(path, MakePdf({{288, 216, kCornerAndBar, 0},
                             {288, 216, kCornerAndBar, 90},
                             {216, 288, "0 g 0 248 40 40 re f 90 130 30 20 re f 0 0 1 rg 120 20 60 30 re f", 0}}));
    const std::unique_ptr<Document> document = OpenDocument(path);
    constexpr int kDpi = 100;
    // 5 x 7 inches with 6 mm margins, 500 x 700 pixels at 100 dpi.
    const PageGeometry geometry =
        ComputePageGeometry({127000, 177800}, {6000, 6000, 6000, 6000}, Resolution{kDpi, kDpi});
    int cases = 0;
    for (int index = 0; index < document->PageCount(); ++index) {
        for (const Fitting fitting : {Fitting::Fit, Fitting::Fill, Fitting::ActualSize, Fitting::ShrinkToFit}) {
            for (const std::optional<int> rotation : {std::optional<int>(), std::optional<int>(0), std::optional<int>(90),
                                                      std::optional<int>(180), std::optional<int>(270)}) {
                SCOPED_TRACE(::testing::Message() << "page " << index << " fitting " << static_cast<int>(fitting)
                                                  << " rotation " << rotation.value_or(-1));
                const std::unique_ptr<PageReader> rendering = document->OpenPage(index, {.renderDpi = kDpi});
                PlacementOptions options;
                options.fitting = fitting;
                options.rotation = rotation;
                const PageInfo info = rendering->Info();
                const Placement placement =
                    PlaceContent(geometry, {{info.width, info.height}, ContentResolution{kDpi, kDpi}}, options);

                Sheet resampled{placement.page.width, placement.page.height, {}};
                RowResampler resampler(placement, 3);
                ResamplePage(
                    resampler, [&](std::span<std::uint8_t> row) { rendering->ReadRows(1, row.data()); },
                    [&](std::span<const std::uint8_t> row) { resampled.Take(row); });

                OpenedPage framed;
                framed.report.placement = placement;
                framed.framed = true;
                framed.sheetWidth = placement.page.width;
                framed.sheetHeight = placement.page.height;
                framed.reader = document->OpenPage(
                    index, {.renderDpi = kDpi, .renderFrame = FrameForPlacement(placement, info)});
                Sheet direct{placement.page.width, placement.page.height, {}};
                ProduceSheetRows(framed, [&](std::span<const std::uint8_t> row) { direct.Take(row); });

                ASSERT_EQ(direct.dark.size(), resampled.dark.size());
                const auto darkCount = std::count(direct.dark.begin(), direct.dark.end(), true);
                EXPECT_GT(darkCount, 100);
                // Within a pixel of the rendering resampling enlarges: its
                // antialiased edge pixel spreads over `scale` page pixels.
                const int reach = static_cast<int>(std::ceil(std::max({1.0, placement.scaleX, placement.scaleY})));
                EXPECT_EQ(Unmatched(direct, resampled, reach), 0);
                EXPECT_EQ(Unmatched(resampled, direct, reach), 0);
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 60);
}

// Pages of their own sizes and colours; `tooLarge`: one page, from 1, that
// cannot be rendered at 600 dpi.
std::string MultiPagePdf(ScratchDirectory& directory, int pages, int tooLarge = 0) {
    std::vector<PdfPage> list;
    for (int page = 1; page <= pages; ++page) {
        const std::string colour = std::to_string(page % 2) + " " + std::to_string((page / 2) % 2) + " 1 rg ";
        const std::string content = colour + std::to_string(10 + 7 * page) + " 20 60 " + std::to_string(20 + 9 * page) +
                                    " re f 0 g 150 100 " + std::to_string(page * 4) + " 40 re f";
        const double side = page == tooLarge ? 5000 : 0;  // over 2^28 pixels at 300 dpi
        list.push_back({side > 0 ? side : 288.0 - page, side > 0 ? side : 216.0 + 3 * page, content, page % 3 == 0 ? 90 : 0});
    }
    const std::string path = directory.File("pages-" + std::to_string(pages) + "-" + std::to_string(tooLarge) + ".pdf");
    WriteFile(path, MakePdf(list));
    return path;
}

struct Printed {
    Bytes stream;
    std::optional<JobFailure> failure;
    int pages = 0;
};

JobTicket SmallPaper(int threads) {
    JobTicket ticket;
    ticket.paper = PaperSize{50800, 76200};  // 2 x 3 inches, 600 x 900 pixels
    ticket.margins = {2000, 2000, 2000, 2000};
    ticket.colorMode = ColorMode::Color;
    ticket.resolution = 300;
    ticket.threads = threads;
    return ticket;
}

Printed PrintFiles(const std::vector<std::string>& paths, const JobTicket& ticket, const PageMemoryHook& hook = {},
                   const std::function<bool()>& stop = {}) {
    Printed printed;
    const DocumentJobPlan plan = PlanDocumentJob(ticket, paths);
    RasterJob job(ticket,
                  [&](const std::uint8_t* data, std::size_t length) {
                      printed.stream.insert(printed.stream.end(), data, data + length);
                  },
                  plan.rasterSetup());
    if (stop) job.SetStopCheck(stop);
    PrintDocumentPages(plan, &job, hook);
    job.Finish();
    printed.failure = job.failure();
    printed.pages = job.pagesPrinted();
    return printed;
}

Printed PrintPdf(const std::string& path, const JobTicket& ticket, const PageMemoryHook& hook = {},
                 const std::function<bool()>& stop = {}) {
    return PrintFiles({path}, ticket, hook, stop);
}

TEST(DocumentPages, ThreadsReadingAheadMakeTheOneThreadStream) {
    ScratchDirectory directory;
    const std::string pages = MultiPagePdf(directory, 7);
    const std::string failing = MultiPagePdf(directory, 5, 4);
    const Printed one = PrintPdf(pages, SmallPaper(1));
    ASSERT_FALSE(one.failure);
    EXPECT_EQ(one.pages, 7);
    const Printed oneFailing = PrintPdf(failing, SmallPaper(1));
    ASSERT_TRUE(oneFailing.failure);
    EXPECT_EQ(oneFailing.pages, 3);
    for (const int threads : {2, 8}) {
        SCOPED_TRACE(threads);
        const Printed many = PrintPdf(pages, SmallPaper(threads));
        EXPECT_FALSE(many.failure);
        EXPECT_TRUE(many.stream == one.stream);
        // The page read ahead fails when its turn comes, as with one thread.
        const Printed manyFailing = PrintPdf(failing, SmallPaper(threads));
        ASSERT_TRUE(manyFailing.failure);
        EXPECT_EQ(manyFailing.failure->kind, oneFailing.failure->kind);
        EXPECT_EQ(manyFailing.failure->message, oneFailing.failure->message);
        EXPECT_EQ(manyFailing.pages, 3);
        EXPECT_TRUE(manyFailing.stream == oneFailing.stream);
    }
}

// Pages halftoned ahead are those of one thread whatever their rows: colour
// PDF pages, a grey image (grey rows in a colour job) and a colour image
// whose file ends part way down, which the job completes with white, the
// diffusion carried on into it, and fails on.
TEST(DocumentPages, PagesOfEveryKindHalftonedAheadMakeTheOneThreadStream) {
    ScratchDirectory directory;
    const std::string pdf = MultiPagePdf(directory, 3);
    const RgbImage photo = MakeTestPage(90, 70, 5);
    std::string grey = "P5\n90 70\n255\n";
    for (std::size_t i = 0; i < photo.pixels.size(); i += 3) grey.push_back(static_cast<char>(photo.pixels[i + 1]));
    const std::string greyPath = directory.File("grey.pgm");
    WriteFile(greyPath, grey);
    const std::string ppm = EncodePpm(photo);
    const std::string cutPath = directory.File("cut.ppm");
    WriteFile(cutPath, ppm.substr(0, ppm.size() * 3 / 5));
    struct Case {
        std::vector<std::string> files;
        int pages;
        bool fails;
    };
    const Case cases[] = {
        {{pdf, greyPath, pdf}, 7, false},
        {{greyPath, pdf, cutPath, pdf}, 5, true},  // the cut image is completed and ends the job
    };
    for (const Case& test : cases) {
        JobTicket ticket = SmallPaper(1);
        ticket.colorMode = ColorMode::Auto;
        const Printed one = PrintFiles(test.files, ticket);
        EXPECT_EQ(one.pages, test.pages);
        EXPECT_EQ(one.failure.has_value(), test.fails);
        for (const int threads : {2, 8}) {
            SCOPED_TRACE(::testing::Message() << test.files.size() << " files, " << threads << " threads");
            ticket.threads = threads;
            const Printed many = PrintFiles(test.files, ticket);
            EXPECT_EQ(many.pages, one.pages);
            ASSERT_EQ(many.failure.has_value(), one.failure.has_value());
            if (one.failure) {
                EXPECT_EQ(many.failure->message, one.failure->message);
            }
            EXPECT_TRUE(many.stream == one.stream);
        }
    }
}

// Grey pages of their own sizes, turns and edges: grey and equal RGB fills,
// an antialiased slant, a stroke.
std::string GreyPdf(ScratchDirectory& directory, int pages) {
    std::vector<PdfPage> list;
    for (int page = 1; page <= pages; ++page) {
        const std::string grey = std::to_string(0.1 * page);
        const std::string content = grey + " g 20 20 " + std::to_string(40 + 9 * page) + " 50 re f " + grey + " " + grey +
                                    " " + grey + " rg 30 100 m 250 " + std::to_string(150 + 5 * page) +
                                    " l 60 190 l f 0 G 2 w 10 10 m 200 40 150 180 270 100 c S";
        list.push_back({288.0 - 7 * page, 216.0 + 11 * page, content, page % 3 == 0 ? 90 : 0});
    }
    const std::string path = directory.File("grey-" + std::to_string(pages) + ".pdf");
    WriteFile(path, MakePdf(list));
    return path;
}

// A job of black ink alone (print-color-mode auto on grey pages, or
// monochrome) has its PDF pages drawn in grey: its stream is the one their
// RGB rendering makes, byte for byte, with one thread or several.
TEST(DocumentPages, GreyPagesPrintTheStreamOfTheirRgbRendering) {
    ScratchDirectory directory;
    const std::string path = GreyPdf(directory, 5);
    for (const ColorMode mode : {ColorMode::Auto, ColorMode::Monochrome}) {
        SCOPED_TRACE(static_cast<int>(mode));
        JobTicket ticket = SmallPaper(1);
        ticket.colorMode = mode;
        const DocumentJobPlan plan = PlanDocumentJob(ticket, {path});
        Bytes expected;
        RasterJob job(ticket,
                      [&](const std::uint8_t* data, std::size_t length) { expected.insert(expected.end(), data, data + length); },
                      plan.rasterSetup());
        for (const DocumentJobPlan::Page& planned : plan.pages) {
            Document& document = *plan.inputs[planned.input].document;
            OpenedPage page = OpenDocumentPage(plan, document, planned);
            ASSERT_TRUE(page.grey);
            ASSERT_EQ(page.channels, 1);
            // The same frame in RGB, as every PDF page was read before.
            page.reader = document.OpenPage(
                planned.index, {.renderDpi = static_cast<double>(LayoutDpi(plan.settings)),
                                .renderFrame = FrameForPlacement(*page.report.placement, page.report.content)});
            page.channels = 3;
            ASSERT_TRUE(job.StartPrinterPage(page.sheetWidth, page.sheetHeight, false));
            ProduceSheetRows(page, [&](std::span<const std::uint8_t> row) { ASSERT_TRUE(job.WriteLine(row)); });
            ASSERT_TRUE(job.EndPage());
        }
        job.Finish();
        ASSERT_FALSE(job.failure());
        for (const int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            ticket.threads = threads;
            const Printed printed = PrintPdf(path, ticket);
            EXPECT_FALSE(printed.failure);
            EXPECT_EQ(printed.pages, 5);
            EXPECT_TRUE(printed.stream == expected);
        }
    }
}

// Pages halftoned ahead with the plan's settings never go into a job that
// prints with others: it fails before their first row.
TEST(DocumentPages, AJobWithOtherSettingsThanThePlanTakesNoPageHalftonedAhead) {
    ScratchDirectory directory;
    const std::string pdf = MultiPagePdf(directory, 3);
    const DocumentJobPlan plan = PlanDocumentJob(SmallPaper(2), {pdf});
    RasterJobSetup setup = plan.rasterSetup();
    setup.settings->dither = plan.settings.dither == DitherKind::Ordered ? DitherKind::Diffusion : DitherKind::Ordered;
    RasterJob job(plan.ticket, [](const std::uint8_t*, std::size_t) {}, setup);
    PrintDocumentPages(plan, &job);
    ASSERT_TRUE(job.failure());
    EXPECT_EQ(job.failure()->kind, FailureKind::Mode);
    EXPECT_EQ(job.linesReceived(), 0);
}

// The memory hook as a front end's budget: it counts what is held, refuses
// page `refuse` and keeps pages from `waitFrom` on waiting until they are
// abandoned.
class WaitingBudget {
public:
    WaitingBudget(int refuse, int waitFrom) : refuse_(refuse), waitFrom_(waitFrom) {}

    PageMemoryHook Hook() {
        return [this](std::uint64_t bytes, int page, const PageInfo&, const std::function<bool()>& abandoned) {
            PageMemoryGrant grant;
            if (page == refuse_) {
                grant.refusal = "page " + std::to_string(page) + " is refused";
                return grant;
            }
            if (page >= waitFrom_) {
                // Bounded, so that a fault fails the test instead of hanging it.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!(abandoned && abandoned()) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ++waited_;
                if (!(abandoned && abandoned())) ++timedOut_;
                return grant;
            }
            held_ += bytes;
            grant.hold = std::shared_ptr<void>(nullptr, [this, bytes](void*) { held_ -= bytes; });
            return grant;
        };
    }
    std::uint64_t held() const { return held_; }
    int waited() const { return waited_; }
    int timedOut() const { return timedOut_; }

private:
    int refuse_;
    int waitFrom_;
    std::atomic<std::uint64_t> held_{0};
    std::atomic<int> waited_{0};
    std::atomic<int> timedOut_{0};
};

TEST(DocumentPages, PagesAheadOfAStoppedOrFailedJobAreAbandoned) {
    ScratchDirectory directory;
    const std::string pages = MultiPagePdf(directory, 9);
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        {
            // Failed: page 3's memory is refused while later pages wait for theirs.
            WaitingBudget budget(3, 4);
            const Printed printed = PrintPdf(pages, SmallPaper(threads), budget.Hook());
            ASSERT_TRUE(printed.failure);
            EXPECT_EQ(printed.failure->kind, FailureKind::Memory);
            EXPECT_EQ(printed.pages, 2);
            EXPECT_EQ(budget.timedOut(), 0);
            EXPECT_EQ(budget.held(), 0u);
            if (threads == 1) {
                EXPECT_EQ(budget.waited(), 0);
            }
        }
        {
            // Stopped during page 2, every page after it waiting for memory.
            WaitingBudget budget(0, 3);
            int rows = 0;
            const Printed printed = PrintPdf(pages, SmallPaper(threads), budget.Hook(), [&] { return ++rows > 1200; });
            EXPECT_FALSE(printed.failure);
            EXPECT_EQ(printed.pages, 2);
            EXPECT_EQ(budget.timedOut(), 0);
            EXPECT_EQ(budget.held(), 0u);
        }
    }
}

TEST(DocumentPages, APhotoAloneInItsJobDecodedAheadMakesTheOneThreadStream) {
    ScratchDirectory directory;
    const std::string whole = directory.File("photo.png");
    // Grain and gradients: diffusion carries error through every row.
    const int width = 500, height = 700;
    WritePngRows(whole, width, height, 3, [](int y, std::uint8_t* row) {
        for (int x = 0; x < width; ++x) {
            const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
            const std::uint32_t grain = (ux * 0x9E3779B1U ^ uy * 0x85EBCA77U) >> 27;
            for (std::uint32_t c = 0; c < 3; ++c) row[ux * 3 + c] = static_cast<std::uint8_t>(ux * (c + 1) / 3 + uy / 4 + grain);
        }
    });
    const std::vector<std::uint8_t> bytes = ReadFile(whole);
    const std::string cut = directory.File("cut.png");
    WriteFile(cut, std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 6 / 10)));
    // A byte of the image data changed: its chunk's CRC no longer holds.
    std::string damagedBytes(bytes.begin(), bytes.end());
    damagedBytes[damagedBytes.size() / 2] = static_cast<char>(damagedBytes[damagedBytes.size() / 2] ^ 0x55);
    const std::string damaged = directory.File("damaged.png");
    WriteFile(damaged, damagedBytes);
    for (const std::string& path : {whole, cut, damaged}) {
        SCOPED_TRACE(path);
        // PrintPdf prints whatever the plan opens.
        const Printed one = PrintPdf(path, SmallPaper(1));
        EXPECT_EQ(one.failure.has_value(), path != whole);
        for (const int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            const Printed many = PrintPdf(path, SmallPaper(threads));
            ASSERT_EQ(many.failure.has_value(), one.failure.has_value());
            if (one.failure) {
                EXPECT_EQ(many.failure->kind, one.failure->kind);
                EXPECT_EQ(many.failure->message, one.failure->message);
            }
            EXPECT_TRUE(many.stream == one.stream);
        }
    }
}

}  // namespace
}  // namespace inkband::host::testing
