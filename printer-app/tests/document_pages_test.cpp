// Documents printed by the app's own filter through the host library's
// pipeline: as `inkband print` (the built program) prints them with the same
// choices, within the page range and copies, ended cleanly on a bad file or a
// cancel, every page drawing its memory from the server's budget.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/page_memory.h"
#include "inkband/decode/stream_decoder.h"
#include "inkband/document_job.h"
#include "inkband/raster_job.h"
#include "layout/paper_size.h"
#include "memory_budget.h"
#include "scratch_directory.h"
#include "write_jpeg.h"

namespace inkband::printer_app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PDF of 3 x 2 inch pages, each with a filled square of its own colour.
std::string MakePdf(int pages) {
    // objects[i] becomes PDF object i + 1: the catalog is 1 and the page tree 2, whose text stays
    // empty until the page numbers in kids are known.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        // A page takes two objects, its dictionary and its content stream: page 0 has 3 and 4,
        // page 1 has 5 and 6, page 2 has 7 and 8.
        const int pageObject = 3 + page * 2;
        kids += std::to_string(pageObject) + " 0 R ";
        // Red alternates, so pages 0 and 2 are blue and page 1 is magenta. The width grows by 20
        // points a page, 60, 80, 100, which keeps pages 0 and 2 apart too.
        const std::string content = std::to_string(page % 2) + " 0 1 rg 20 20 " + std::to_string(60 + 20 * page) +
                                    " 100 re f";
        // The media box is in points, 72 to the inch: 216 x 144 is 3 x 2 inches.
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 216 144] /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the cross-reference table needs the byte
        // where "N 0 obj" begins. The first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // One more than the objects, because entry 0 is the head of the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        // Cross-reference entries are 20 bytes long, so the offset is padded to ten digits, 9
        // becoming 0000000009, and the space before the newline is part of the entry.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// These choices are repeated as command line options in the first test, where margins of 2000 and
// 3000 are written 2mm and 3mm. A change here needs the same change there, or the two streams
// differ.
host::JobTicket Paper(int dpi) {
    host::JobTicket ticket;
    ticket.paper = host::ParsePaperSize("4x3in");
    ticket.margins = {2000, 3000, 2000, 3000};
    ticket.resolution = dpi;
    ticket.mode = host::PresetCodes("normal");
    ticket.dither = host::DitherKind::Ordered;
    return ticket;
}

struct Printed {
    Bytes stream;
    int pages = 0;
    std::optional<host::JobFailure> failure;
};

// Collects in memory what the job writes, and gathers both kinds of failure in one field: the one
// the job recorded itself and a HostError thrown on the way. canceled goes to the job's stop check
// and to the page memory, so a cancel is noticed while rows are printed and while a page waits for
// memory.
Printed Print(const std::string& path, const host::JobTicket& ticket,
              const std::function<bool()>& canceled = [] { return false; },
              std::chrono::milliseconds patience = kJobMemoryPatience) {
    // Declared outside the try, so bytes written before an exception are kept and a test can
    // assert that there were none.
    Printed printed;
    try {
        const host::DocumentJobPlan plan = host::PlanDocumentJob(ticket, {path}, {"the document"});
        host::RasterJob job(ticket, [&](const std::uint8_t* data, std::size_t length) {
            printed.stream.insert(printed.stream.end(), data, data + length);
        }, plan.rasterSetup());
        job.SetStopCheck(canceled);
        host::PrintDocumentPages(plan, &job, PageMemoryFromBudget(patience, canceled));
        job.Finish();
        // A halted job counts as no pages, even when its stream holds one; the cancel test relies
        // on this.
        printed.pages = job.halted() ? 0 : job.sheetsPrinted();
        printed.failure = job.failure();
    } catch (const host::HostError& error) {
        printed.failure = host::JobFailure{host::FailureKind::Document, error.what(), error.code()};
    }
    return printed;
}

TEST(DocumentPages, PdfPagesArePlacedAsInkbandPrintPlacesThem) {
    host::testing::ScratchDirectory scratch;
    const std::string pdf = scratch.File("three.pdf");
    host::testing::WriteFile(pdf, MakePdf(3));
    for (int dpi : {300, 600}) {
        const Printed printed = Print(pdf, Paper(dpi));
        EXPECT_FALSE(printed.failure);
        EXPECT_EQ(printed.pages, 3);
        // The same choices as Settings and Paper, given to the built program.
        const std::string expected = scratch.File("cli.bin");
        const std::string command = std::string("'") + INKBAND_CLI_PROGRAM + "' print -q --paper 4x3in" +
                                    " --margins 2mm,3mm --mode normal --dither ordered --resolution " +
                                    std::to_string(dpi) + " '" + pdf + "' -o '" + expected + "'";
        // Fatal on purpose: both resolutions write to the same file, so after a failed run at 600
        // dpi the comparison could read the output left from 300 dpi.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(printed.stream, host::testing::ReadFile(expected)) << dpi << " dpi";
    }
}

TEST(DocumentPages, PageRangeAndCopies) {
    host::testing::ScratchDirectory scratch;
    const std::string pdf = scratch.File("three.pdf");
    host::testing::WriteFile(pdf, MakePdf(3));
    host::JobTicket request = Paper(300);
    // Two pages of the three, two copies: 2 x 2 = 4 sheets, counted once by the job and once in
    // the decoded stream.
    request.pageRanges = {{2, 3}};
    request.copies = 2;
    const Printed printed = Print(pdf, request);
    EXPECT_EQ(printed.pages, 4);
    const decode::StreamDecodeResult decoded = decode::DecodeStream(printed.stream);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.pages.size(), 4u);
}

TEST(DocumentPages, NotAPdfFailsBeforeAnythingIsWritten) {
    host::testing::ScratchDirectory scratch;
    const std::string fake = scratch.File("fake.pdf");
    // The text begins with a PDF header, so a look at the first bytes alone would take it for a
    // PDF.
    host::testing::WriteFile(fake, "%PDF-1.4\nthis is not a PDF at all\n");
    const Printed printed = Print(fake, Paper(300));
    ASSERT_TRUE(printed.failure);
    EXPECT_EQ(printed.failure->kind, host::FailureKind::Document);
    EXPECT_TRUE(printed.stream.empty());
    // The message reaches whoever printed: the document, not where it lies.
    EXPECT_EQ(printed.failure->message.rfind("the document: ", 0), 0u) << printed.failure->message;
    EXPECT_EQ(printed.failure->message.find(scratch.File("")), std::string::npos) << printed.failure->message;
}

TEST(DocumentPages, CancelMidPageEndsThatPageAndPrintsNoMore) {
    host::testing::ScratchDirectory scratch;
    const std::string pdf = scratch.File("three.pdf");
    host::testing::WriteFile(pdf, MakePdf(3));
    int rows = 0;
    // rows counts calls of the check: the first 400 answer false, and from the 401st on it is
    // canceled. The threshold has to fall within the first page, or the stream would not hold the
    // single page expected below.
    const Printed printed = Print(pdf, Paper(300), [&rows] { return ++rows > 400; });
    EXPECT_FALSE(printed.failure);
    const decode::StreamDecodeResult decoded = decode::DecodeStream(printed.stream);
    // The page that was cut short must still be closed properly, so that the stream decodes as one
    // page although the job reports none.
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.pages.size(), 1u);
    EXPECT_EQ(printed.pages, 0);
}

// The server's budget at another limit for one test.
class ServerBudgetLimit {
public:
    // The old limit is read in the initializer, before the body sets the new one. The destructor
    // puts it back even when an ASSERT leaves the test early, so later tests do not run with this
    // limit.
    explicit ServerBudgetLimit(std::uint64_t limit) : previous_(ServerMemoryBudget().limit()) {
        ServerMemoryBudget().SetLimit(limit);
    }
    ~ServerBudgetLimit() { ServerMemoryBudget().SetLimit(previous_); }
    ServerBudgetLimit(const ServerBudgetLimit&) = delete;
    ServerBudgetLimit& operator=(const ServerBudgetLimit&) = delete;

private:
    std::uint64_t previous_;
};

TEST(DocumentPages, EveryPageDrawsItsMemoryFromTheServersBudget) {
    // libjpeg keeps a progressive file's coefficients whole: about 6.5 MB here.
    host::testing::ScratchDirectory scratch;
    const std::string photo = scratch.File("progressive.jpg");
    host::testing::JpegPicture picture{.width = 1200, .height = 900, .progressive = true};
    // Three bytes a pixel. Kept as two-byte coefficients, 1200 x 900 x 3 values take 6,480,000
    // bytes, the 6.5 MB above.
    picture.pixels.assign(1200 * 900 * 3, 128);
    host::testing::WriteJpeg(photo, picture);
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    MemoryBudget& budget = ServerMemoryBudget();
    {
        // Beyond the whole budget: refused before a row is read, naming both
        // sizes (one thread's: with more, the rows decoded ahead add theirs).
        const ServerBudgetLimit limit(4 * kMiB);
        host::JobTicket oneThread = Paper(300);
        oneThread.threads = 1;
        const Printed printed = Print(photo, oneThread);
        ASSERT_TRUE(printed.failure);
        EXPECT_EQ(printed.failure->kind, host::FailureKind::Memory);
        // Only the leading digit of the size is compared, so small changes in the decoder's own
        // needs do not break the test.
        EXPECT_NE(printed.failure->message.find("page 1 (1200 x 900 pixels) needs 6."), std::string::npos)
            << printed.failure->message;
        EXPECT_NE(printed.failure->message.find("memory-limit of 4.0 MB"), std::string::npos);
        EXPECT_EQ(printed.pages, 0);
    }
    // The 4 MiB limit ended with its block, so this one saves the original limit and holds until
    // the test ends.
    const ServerBudgetLimit limit(64 * kMiB);
    const Printed fits = Print(photo, Paper(300));
    EXPECT_FALSE(fits.failure);
    EXPECT_EQ(fits.pages, 1);
    // The page's memory is back in the budget once Print returns; a remainder would also spoil the
    // sums below.
    EXPECT_EQ(budget.used(), 0u);
    {
        // The budget taken elsewhere: the page waits, and a cancel ends the wait.
        const MemoryBudget::Outcome elsewhere = budget.Reserve(60 * kMiB, std::chrono::seconds(1), {});
        // The 60 MiB stay taken until this block ends. Of the 64 MiB, 4 are left, less than the
        // page's 6.5 MB, so both prints below have to wait.
        ASSERT_TRUE(elsewhere.reservation);
        std::atomic<bool> cancelled{false};
        std::thread canceller([&] {
            // Gives the print time to reach its wait. The default patience must be longer than
            // this, or the wait would run out and report a failure before the cancel.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelled = true;
        });
        const Printed waited = Print(photo, Paper(300), [&] { return cancelled.load(); });
        // Joined before the ASSERT further down, since leaving the block with a thread still
        // joinable would end the whole program.
        canceller.join();
        // A cancel during the wait leaves no failure, whereas the wait that runs out below is
        // reported as a memory failure.
        EXPECT_FALSE(waited.failure);
        EXPECT_EQ(waited.pages, 0);
        // Not cancelled, it waits no longer than its patience.
        const Printed timedOut = Print(photo, Paper(300), [] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(timedOut.pages, 0);
        ASSERT_TRUE(timedOut.failure);
        EXPECT_EQ(timedOut.failure->kind, host::FailureKind::Memory);
        EXPECT_NE(timedOut.failure->message.find("stayed taken"), std::string::npos);
    }
    // The block's end gave back the 60 MiB, and neither the canceled wait nor the timed-out one
    // may leave a reservation or a place in the queue behind.
    EXPECT_EQ(budget.used(), 0u);
    EXPECT_EQ(budget.waiting(), 0u);
}

}  // namespace
}  // namespace inkband::printer_app
