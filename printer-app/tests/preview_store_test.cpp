// The previews' pieces without a server: the ink record read back exactly,
// the store held to its size and swept, the queue that never lets a printing
// thread wait, the page capture's bound, and rendering that refuses a stream
// that is not one whole page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "rgb_image.h"
#include "inkband/host_error.h"
#include "inkband/ink_coverage.h"
#include "inkband/print_modes.h"
#include "previews/job_ink.h"
#include "previews/page_preview.h"
#include "previews/page_stream_capture.h"
#include "previews/preview_queue.h"
#include "previews/preview_store.h"
#include "previews/preview_worker.h"
#include "print_images.h"
#include "scratch_directory.h"
#include "test_images.h"

namespace inkband::printer_app {
namespace {

namespace fs = std::filesystem;
using host::testing::ScratchDirectory;

// Makes a page's figures with two planes, C and C with the high bit set. Dividing by 3 and by 7
// gives shares with long fractions, which a record written with too few digits would change. The
// preview is half the size, rounded up.
PageInk Page(int number, int width, int height, double inked, double ink) {
    PageInk page;
    page.page = number;
    page.dpi = 600;
    page.coverage.width = width;
    page.coverage.height = height;
    page.coverage.planes = {{'C', inked, ink}, {static_cast<std::uint8_t>('C' | 0x80), inked / 3, ink / 7}};
    page.previewWidth = (width + 1) / 2;
    page.previewHeight = (height + 1) / 2;
    return page;
}

// Writes a job's record as text and parses it again, then appends one bad line at a time. Pages
// come back in the order they were held, with shares equal to the last bit.
TEST(JobInkRecord, ReadsBackExactlyAndSkipsDamagedLines) {
    JobInk ink;
    ink.Add(Page(1, 100, 50, 0.1, 1.0 / 3));
    ink.Add(Page(2, 100, 150, 0.7, 0.123456789012345678));
    ink.Add(MissingPage{3, MissingReason::QueueFull});
    // The total further down depends on this replacement: 15000 pixels at 0.7 and 5000 at 0.2 give
    // 0.575, where the first entry's 0.1 would have given 0.55.
    ink.Add(Page(1, 100, 50, 0.2, 0.05));  // a page rendered again replaces its entry
    const JobInk back = ParseJobInk(FormatJobInk(ink));
    ASSERT_EQ(back.pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.pages[i].page, ink.pages[i].page);
        EXPECT_EQ(back.pages[i].coverage.height, ink.pages[i].coverage.height);
        ASSERT_EQ(back.pages[i].coverage.planes.size(), 2u);
        for (std::size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(back.pages[i].coverage.planes[p].letter, ink.pages[i].coverage.planes[p].letter);
            EXPECT_EQ(back.pages[i].coverage.planes[p].inkedShare, ink.pages[i].coverage.planes[p].inkedShare);
            EXPECT_EQ(back.pages[i].coverage.planes[p].inkShare, ink.pages[i].coverage.planes[p].inkShare);
        }
    }
    ASSERT_EQ(back.missing.size(), 1u);
    EXPECT_EQ(back.missing[0].reason, MissingReason::QueueFull);
    // Pages weigh by their pixels: 5000 at 0.7 and 15000 at 0.2... in the order added.
    EXPECT_NEAR(back.Total().planes[0].inkedShare, (15000 * 0.7 + 5000 * 0.2) / 20000, 1e-12);

    // The bad lines in turn: two planes announced but not even one complete, page number 0, an
    // unknown reason, a word too many, and a page number that is no number. Each must leave the
    // counts of the undamaged text, two pages and one missing.
    const std::string text = FormatJobInk(ink);
    for (const std::string& damaged :
         {text + "page 4 600 10 10 5 5 2 67 0.5\n", text + "page 0 600 10 10 5 5 0\n", text + "missing 5 lost\n",
          text + "page 4 600 10 10 5 5 1 67 0.5 0.5 extra\n", text + "page x\n"}) {
        EXPECT_EQ(ParseJobInk(damaged).pages.size(), 2u) << damaged;
        EXPECT_EQ(ParseJobInk(damaged).missing.size(), 1u) << damaged;
    }
    // Only the first line is exchanged. With another version number nothing is read, even though
    // every line after it is well formed.
    EXPECT_TRUE(ParseJobInk("inkband-job-ink 2\n" + text.substr(text.find('\n') + 1)).pages.empty());
}

// Page 2 is added before page 1, and only page 2 has its preview kept, so the text must sort by
// page number and write null where there is no picture to link to.
TEST(JobInkRecord, JsonNamesPlanesAndLinksOnlyKeptPreviews) {
    JobInk ink;
    ink.Add(Page(2, 100, 50, 0.5, 0.25));
    // Must come before page 1 is added, while index 0 is certain to be page 2.
    ink.pages[0].preview = true;
    ink.Add(Page(1, 100, 50, 0.5, 0.25));
    ink.Add(MissingPage{3, MissingReason::Failed});
    std::string json = JobInkJson(7, ink, "/p/previews/page.png?job=7&page=");
    // Strips spaces and line breaks so that the checks don't depend on how the text is laid out.
    std::erase_if(json, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_NE(json.find("{\"page\":1,\"dpi\":600,\"width\":100,\"height\":50,\"preview\":null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"preview\":{\"url\":\"/p/previews/page.png?job=7&page=2\",\"width\":50,\"height\":25}"),
              std::string::npos) << json;
    // The plane with the high bit set is named with an apostrophe, and its inked share is 0.5 / 3.
    EXPECT_NE(json.find("{\"plane\":\"C'\",\"inked\":0.1666666667"), std::string::npos) << json;
    EXPECT_NE(json.find("\"missing\":[{\"page\":3,\"reason\":\"failed\"}]"), std::string::npos) << json;
    EXPECT_LT(json.find("\"page\":1,"), json.find("\"page\":2,"));
}

// Follows the store's order of calls: ask for the path, write the file, then record the page. The
// temporary stream is closed at the end of its statement, so the file has its full length before
// Record runs.
void WritePreview(PreviewStore& store, int printer, int job, int page, std::size_t bytes) {
    std::ofstream(store.PreparePage(printer, job, page), std::ios::binary) << std::string(bytes, 'x');
    store.Record(printer, job, Page(page, 10, 10, 0.5, 0.5));
}

// The limit of 3000 bytes holds after every recorded page, not just after a sweep.
TEST(PreviewStore, HoldsEachPrinterToItsSizeDroppingTheOldestJobsFirst) {
    ScratchDirectory scratch;
    PreviewStore store(scratch.File("store"), StoreLimits{3000, std::chrono::hours(1)});
    for (int job = 1; job <= 6; ++job) {
        WritePreview(store, 1, job, 1, 1000);
        EXPECT_LE(store.PrinterBytes(1), 3000u) << "after job " << job;
    }
    WritePreview(store, 2, 1, 1, 1000);  // another printer has a size of its own
    // Three previews alone would fill the 3000 bytes exactly, but the figures take room too, so
    // two jobs remain. Jobs are listed newest first.
    EXPECT_EQ(store.Jobs(1), (std::vector<int>{6, 5}));
    EXPECT_EQ(store.Jobs(2), (std::vector<int>{1}));

    // One job over the size alone: its last pages' previews go, its figures stay.
    for (int page = 1; page <= 4; ++page) WritePreview(store, 1, 9, page, 1000);
    EXPECT_LE(store.PrinterBytes(1), 3000u);
    // Job 9 alone goes over the limit, so jobs 5 and 6 are dropped before any of its own previews
    // are.
    EXPECT_EQ(store.Jobs(1), (std::vector<int>{9}));
    const std::optional<JobInk> ink = store.Read(1, 9);
    ASSERT_TRUE(ink);
    // All four pages keep their figures; what the store gives up is pictures, from the last page
    // backwards.
    ASSERT_EQ(ink->pages.size(), 4u);
    EXPECT_TRUE(ink->pages[0].preview);
    EXPECT_TRUE(ink->pages[1].preview);
    EXPECT_FALSE(ink->pages[3].preview);
}

// Sweep takes the time and two questions, which printers and which jobs still exist. The first
// sweep drops by the answers, the second by age.
TEST(PreviewStore, SweepDropsUnknownAndOldJobsAndPrinters) {
    ScratchDirectory scratch;
    PreviewStore store(scratch.File("store"), StoreLimits{1 << 20, std::chrono::hours(1)});
    for (const int job : {1, 2, 3}) WritePreview(store, 1, job, 1, 10);
    WritePreview(store, 4, 1, 1, 10);
    fs::create_directories(store.root() / "printer-1" / "job-x");  // not the store's: left alone
    // Read from the file system's own clock, so it can be compared with the times of the files
    // just written.
    const auto now = fs::file_time_type::clock::now();
    store.Sweep(now, [](int printer) { return printer == 1; }, [](int, int job) { return job != 2; });
    EXPECT_EQ(store.Jobs(1), (std::vector<int>{3, 1}));
    EXPECT_FALSE(fs::exists(store.root() / "printer-4"));
    EXPECT_TRUE(fs::exists(store.root() / "printer-1" / "job-x"));
    // Both questions now say yes, so only age can remove the jobs. Passing a time 61 minutes ahead
    // exceeds the limit of one hour without waiting.
    store.Sweep(now + std::chrono::minutes(61), [](int) { return true; }, [](int, int) { return true; });
    EXPECT_TRUE(store.Jobs(1).empty());
}

// Each number has exactly one accepted name: no sign, no leading zero, nothing after the digits,
// and at least 1. The ten-digit name is refused although its value would fit a 32-bit int, so the
// length is bounded as well.
TEST(PreviewStore, NamesAreNumbersOnly) {
    struct Case {
        const char* name;
        std::optional<int> number;
    };
    for (const Case& c : {Case{"job-17", 17}, Case{"job-0", std::nullopt}, Case{"job-017", std::nullopt},
                          Case{"job--1", std::nullopt}, Case{"job-", std::nullopt}, Case{"job-1a", std::nullopt},
                          Case{"job-1234567890", std::nullopt}, Case{"page-3.png", std::nullopt}}) {
        EXPECT_EQ(NumberedName(c.name, "job-"), c.number) << c.name;
    }
    EXPECT_EQ(NumberedName("page-3.png", "page-", ".png"), 3);
    // With an empty prefix the bare number is the whole name.
    EXPECT_EQ(NumberedName("12", ""), 12);
}

// A page whose stream is zeros of a given length, enough where only its size matters.
SentPage Sent(int page, std::size_t bytes) {
    SentPage sent;
    sent.page = page;
    sent.stream.assign(bytes, 0);
    return sent;
}

// The queue holds at most two pages and 100 bytes. Push answers at once instead of waiting for
// room, and a note that a page is missing passes both limits.
TEST(PreviewQueue, RefusesPastEitherLimitAndAlwaysTakesNotes) {
    PreviewQueue queue(QueueLimits{2, 100});
    EXPECT_TRUE(queue.Push(Sent(1, 60)));
    SentPage big = Sent(2, 50);
    // A refused page must stay whole in the caller's hands despite the std::move, so that its ink
    // can still be counted from the stream.
    EXPECT_FALSE(queue.Push(std::move(big)));  // 110 bytes
    EXPECT_EQ(big.stream.size(), 50u);         // left as it was
    // 60 + 40 reaches the limit of 100 exactly, which is allowed.
    EXPECT_TRUE(queue.Push(Sent(3, 40)));
    EXPECT_FALSE(queue.Push(Sent(4, 0)));  // a third page
    SentPage note = Sent(4, 0);
    note.missing = MissingReason::QueueFull;
    EXPECT_TRUE(queue.Push(std::move(note)));
    EXPECT_EQ(queue.Pop()->page, 1);
    // Page 3's 40 bytes and these 60 make 100 again. The note is still queued as well, so it can't
    // count towards the two pages.
    EXPECT_TRUE(queue.Push(Sent(5, 60)));  // room again
    EXPECT_EQ(queue.Pop()->page, 3);
    EXPECT_EQ(queue.Pop()->page, 4);
    // Page 5 is still queued at this point, so the empty Pop shows that closing ends the handing
    // out even with a page left.
    queue.Close();
    EXPECT_FALSE(queue.Pop());
    EXPECT_FALSE(queue.Push(Sent(6, 1)));
}

TEST(PreviewWorker, APageRefusedByAFullQueueIsNotedInTheJobsRecord) {
    ScratchDirectory scratch;
    PreviewStore store(scratch.File("store"), StoreLimits{});
    InkLedger ledger;
    // The worker uses the store and the ledger from its own thread. Declared after them, it is
    // destroyed before them.
    PreviewWorker worker(&store, ledger, QueueLimits{0, 0});  // every page is refused
    SentPage page = Sent(2, 10);
    page.printer = 1;
    page.job = 5;
    // False tells the caller that the page was not queued; the note about it goes in all the same.
    EXPECT_FALSE(worker.Submit(std::move(page)));
    std::optional<JobInk> ink;
    // Waits up to about five seconds, and ends as soon as the job has a record.
    for (int i = 0; i < 500 && !ink; ++i) {  // the note is recorded on the worker's thread
        ink = store.Read(1, 5);
        if (!ink) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ink);
    ASSERT_EQ(ink->missing.size(), 1u);
    EXPECT_EQ(ink->missing[0].page, 2);
    EXPECT_EQ(ink->missing[0].reason, MissingReason::QueueFull);
    EXPECT_TRUE(ink->pages.empty());
}

// With a limit of 8 bytes, 6 + 2 just fits and 6 + 6 does not. Once over, the page stays given up:
// the later single byte must not start a partial page. Taking the page, even when there is none,
// clears the capture for the next.
TEST(PageStreamCapture, GivesUpAPagePastItsLimitAndStartsTheNextAfresh) {
    PageStreamCapture capture(8);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    capture.Append(bytes, 6);
    capture.Append(bytes, 2);
    EXPECT_EQ(capture.TakePage(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 1, 2}));
    capture.Append(bytes, 6);
    capture.Append(bytes, 6);
    capture.Append(bytes, 1);
    EXPECT_FALSE(capture.TakePage());
    capture.Append(bytes, 3);
    EXPECT_EQ(capture.TakePage(), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Prints the images and joins the pieces handed to the callback into one stream, in the order they
// come.
std::vector<std::uint8_t> Stream(const host::PrintSettings& settings, const std::vector<host::testing::RgbImage>& pages) {
    std::vector<std::uint8_t> stream;
    host::testing::PrintImages(settings, pages, [&](const std::uint8_t* data, std::size_t length) {
        stream.insert(stream.end(), data, data + length);
    });
    return stream;
}

TEST(PagePreview, RendersOneWholePageAndRefusesAnythingElse) {
    host::PrintSettings settings;
    settings.codes = host::PresetCodes("normal");
    settings.resolution = 300;
    const host::testing::RgbImage image = host::testing::MakeTestPage(230, 120, 1);
    SentPage page;
    page.page = 1;
    page.width = image.width;
    page.height = image.height;
    page.codes = settings.codes;
    page.stream = Stream(settings, {image});

    ScratchDirectory scratch;
    // The last argument bounds the preview's size: halving 230 would leave 115, over 100, so the
    // factor is 3. The sides round up, 230 / 3 to 77, while 120 / 3 is exactly 40.
    const PageInk ink = RenderPagePreview(page, scratch.File("page.png"), 100);
    EXPECT_EQ(ink.previewWidth, 77);  // a factor of 3
    EXPECT_EQ(ink.previewHeight, 40);
    const host::testing::RgbImage png = host::testing::ReadPngImage(scratch.File("page.png"));
    EXPECT_EQ(png.width, 77);
    EXPECT_EQ(png.height, 40);
    // The figures are measured on the full page, not on the scaled preview.
    EXPECT_EQ(ink.coverage.width, 230);
    EXPECT_EQ(ink.coverage.planes.size(), 4u);

    // Rebuilt in strips of a few rows (7 rows' pixels, so 6 rows: two blocks
    // of the scale), the page gives the same pixels and figures.
    const PageInk strips = RenderPagePreview(page, scratch.File("strips.png"), 100, 230 * 7);
    // The files must match byte for byte, so a strip's edge may not show anywhere in the scaling.
    EXPECT_EQ(host::testing::ReadFile(scratch.File("strips.png")), host::testing::ReadFile(scratch.File("page.png")));
    // The shares get a small tolerance, because sums made strip by strip can round differently.
    for (std::size_t p = 0; p < ink.coverage.planes.size(); ++p) {
        EXPECT_NEAR(strips.coverage.planes[p].inkedShare, ink.coverage.planes[p].inkedShare, 1e-12);
        EXPECT_NEAR(strips.coverage.planes[p].inkShare, ink.coverage.planes[p].inkShare, 1e-12);
    }
    // The strips' heights must add up to the whole page instead of leaving the last strip's.
    EXPECT_EQ(strips.coverage.height, 120);

    // Three streams to refuse: two pages where one is due, a page cut three bytes short, and no
    // bytes at all. None may leave a picture behind.
    const std::vector<std::uint8_t> one = page.stream;
    for (const std::vector<std::uint8_t>& stream :
         {Stream(settings, {image, image}), std::vector<std::uint8_t>(one.begin(), one.end() - 3), std::vector<std::uint8_t>{}}) {
        page.stream = stream;
        EXPECT_THROW(RenderPagePreview(page, scratch.File("bad.png"), 100), host::HostError);
        EXPECT_FALSE(fs::exists(scratch.File("bad.png")));
    }
}

// A page of the test pattern in `normal` at 300 dpi, as a job sends it.
SentPage PatternPage(int printer, int job, int number) {
    host::PrintSettings settings;
    settings.codes = host::PresetCodes("normal");
    settings.resolution = 300;
    const host::testing::RgbImage image = host::testing::MakeTestPage(230, 120, 1);
    SentPage page;
    page.printer = printer;
    page.job = job;
    page.page = number;
    page.width = image.width;
    page.height = image.height;
    // The resolution decides the ledger's amounts: at 300 dpi each pixel counts as four at 600.
    page.dpi = 300;
    page.codes = settings.codes;
    page.stream = Stream(settings, {image});
    return page;
}

// The ink the host's own measure of the whole stream gives the page.
InkAmounts MeasuredUse(const SentPage& page) {
    // Measures the stream in one go, apart from the worker, to give the tests an independent
    // figure. The at(0) throws if the stream holds no page.
    const host::JobCoverage coverage = host::MeasureStreamCoverage(page.stream, page.codes, {page.width, page.height});
    return PageInkUse(coverage.pages.at(0), page.dpi);
}

// Compares ink by ink, so that a failure names both the case and the ink.
void ExpectUse(const InkAmounts& got, const InkAmounts& expected, const char* what) {
    for (std::size_t i = 0; i < kInkCount; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << what << ", " << kInks[i].name;
}

// Works on its own copy, so the single page's amounts can be used again by the next case.
InkAmounts Times(InkAmounts amounts, double factor) {
    for (double& amount : amounts) amount *= factor;
    return amounts;
}

// Sends the same page down three paths, and each must bring the ledger the same ink: measured on
// the worker's thread, measured by the caller, or taken from the rendered preview.
TEST(PreviewWorker, CountsEveryPagesInkWithPreviewsOffWhenTheQueueIsFullAndWhenStopping) {
    const SentPage page = PatternPage(1, 5, 1);
    const InkAmounts one = MeasuredUse(page);
    // Guards the cases below: with no cyan, an empty ledger could pass for a counted one, and the
    // last case's wait would run its full time.
    ASSERT_GT(one[0], 0);

    {  // previews off: measured on the thread, the copies counted at the job's end
        InkLedger ledger;
        // A null store is how previews are turned off; the ledger is still kept.
        PreviewWorker worker(nullptr, ledger, QueueLimits{});
        SentPage copy = page;
        EXPECT_TRUE(worker.Submit(std::move(copy)));
        // The end of a job travels through the same queue, after its page. The repeat works on
        // what the job has already used, so the page has to be counted first: 1 + 2 further copies
        // make 3.
        SentPage ended;
        ended.printer = 1;
        ended.job = 5;
        ended.jobEnded = true;
        ended.repeats = 2;
        EXPECT_TRUE(worker.Submit(std::move(ended)));
        worker.Stop();  // what was still waiting is counted before it returns
        ExpectUse(ledger.Used(1), Times(one, 3), "previews off, three copies");
    }
    {  // a full queue: measured on the caller's thread before Submit returns
        ScratchDirectory scratch;
        PreviewStore store(scratch.File("store"), StoreLimits{});
        InkLedger ledger;
        PreviewWorker worker(&store, ledger, QueueLimits{0, 0});
        SentPage copy = page;
        // The ledger is checked straight after this call with no waiting, so the ink must be
        // counted by the time Submit returns, although it returns false.
        EXPECT_FALSE(worker.Submit(std::move(copy)));
        ExpectUse(ledger.Used(1), one, "queue full");
    }
    {  // previews on: the rendered page's own figures
        ScratchDirectory scratch;
        PreviewStore store(scratch.File("store"), StoreLimits{});
        InkLedger ledger;
        PreviewWorker worker(&store, ledger, QueueLimits{});
        SentPage copy = page;
        EXPECT_TRUE(worker.Submit(std::move(copy)));
        // Cyan turns from 0 once the page is counted, so it serves as the signal that the worker
        // is done with it.
        for (int i = 0; i < 500 && ledger.Used(1)[0] == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ExpectUse(ledger.Used(1), one, "rendered");
        // Asked without a further wait, so the job's record has to be in the store no later than
        // its ink is in the ledger.
        EXPECT_TRUE(store.Read(1, 5));
    }
}

}  // namespace
}  // namespace inkband::printer_app
