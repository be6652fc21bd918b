// The bytes of the commands that travel in the command chain: skips, page
// headers and plane lists, each handed over as a segment of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "buffers/output_list.h"
#include "commands/printer_commands.h"
#include "context/output_context.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

// A context inside a producing call, with an empty list.
class CommandWriting : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the context
    // without checking it again. The count is cleared after the call begins so that Written sees
    // just the test's own commands.
    void SetUp() override {
        ASSERT_EQ(job_.openResult(), OUTPUT_OPEN_OK);
        BeginProducingCall(context());
        context().outputList->count = 0;
    }

    OutputContext& context() { return *job_.context(); }

    // The segments written so far, as AppendSegment stored them.
    std::vector<Bytes> Written() {
        const OutputList& list = *context().outputList;
        std::vector<Bytes> segments;
        for (int i = 0; i < list.count; ++i) {
            // The bytes are copied out, so the result no longer depends on the command nodes that
            // the list entries point into.
            segments.emplace_back(list.entryBlock[i].data, list.entryBlock[i].data + list.entryBlock[i].length);
        }
        return segments;
    }

    // Every segment points into a node of its own.
    void ExpectDistinctNodes() {
        const OutputList& list = *context().outputList;
        std::set<const std::uint8_t*> starts;
        // Two segments starting at the same address would collapse into one set element and make
        // the set smaller than the count.
        for (int i = 0; i < list.count; ++i) starts.insert(list.entryBlock[i].data);
        EXPECT_EQ(starts.size(), static_cast<std::size_t>(list.count));
    }

    Job job_;
};

// The two byte orders differ within one command: the payload length is sent low byte first (02
// 00), the band count high byte first, so 0x1234 is sent as 12 34.
TEST_F(CommandWriting, SkipsAreSplitAt7FFFWithTheCountHighByteFirst) {
    struct Case {
        // Wider than the 16-bit count of BuildSkipCommand, so WriteSkip has to split large values:
        // 65535 = 2 * 32767 + 1 takes three commands, while 98301 = 3 * 32767 leaves no remainder
        // and must not add a skip of 0.
        std::int32_t bands;
        std::vector<Bytes> segments;
    };
    const Bytes skip7FFF = {0x1B, 0x28, 0x65, 0x02, 0x00, 0x7F, 0xFF};
    const Case cases[] = {
        {1, {{0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01}}},
        {256, {{0x1B, 0x28, 0x65, 0x02, 0x00, 0x01, 0x00}}},
        {0x1234, {{0x1B, 0x28, 0x65, 0x02, 0x00, 0x12, 0x34}}},
        {32767, {skip7FFF}},
        {32768, {skip7FFF, {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01}}},
        {65535, {skip7FFF, skip7FFF, {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01}}},
        {98301, {skip7FFF, skip7FFF, skip7FFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("WriteSkip(" + std::to_string(c.bands) + ")");
        // All cases share one context. Without this reset, Written would also return the segments
        // of the cases before.
        BeginProducingCall(context());
        ClearCommandChain(context());
        context().outputList->count = 0;
        ASSERT_EQ(WriteSkip(context(), c.bands), OUTPUT_OK);
        EXPECT_EQ(Written(), c.segments);
        ExpectDistinctNodes();
    }
}

// The return value is the number of bytes written. For a count that needs no skip it is 0, and the
// 0xEE filling shows that the destination was not touched.
TEST(BuildSkipCommand, CountsOfZeroOrLessWriteNothing) {
    const std::int16_t counts[] = {0, -1, -256, INT16_MIN};
    for (const std::int16_t count : counts) {
        std::uint8_t destination[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(BuildSkipCommand(count, destination), 0) << "count " << count;
        EXPECT_EQ(Bytes(destination, destination + 8), Bytes(8, 0xEE)) << "count " << count;
    }
    // The buffer is one byte longer than the 7-byte command, so a write past its end would change
    // the last 0xEE.
    std::uint8_t destination[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(BuildSkipCommand(0x7FFF, destination), 7);
    EXPECT_EQ(Bytes(destination, destination + 8), (Bytes{0x1B, 0x28, 0x65, 0x02, 0x00, 0x7F, 0xFF, 0xEE}));
}

// The page header is the only segment of a page that ends without rows.
TEST(PageHeader, CarriesTheRowsPerBand) {
    struct Case {
        std::int16_t resolution;
        std::uint8_t bandLines;
    };
    // The last header byte is the number of rows per band: 1, 8 and 16 at resolutions 360, 300 and
    // 600.
    for (const Case c : {Case{360, 0x01}, Case{300, 0x08}, Case{600, 0x10}}) {
        SCOPED_TRACE("resolution " + std::to_string(c.resolution));
        Job job;
        const SetupBlock setup = MakeSetup({.quality = 15}, c.resolution, 16);
        // InitTwo comes before InitPart, which starts the page. No row is sent, so the flush has
        // just the header to hand over.
        ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
        ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
        OutputList* list = nullptr;
        ASSERT_EQ(OutputFlush(job.handle(), &list), OUTPUT_OK);
        EXPECT_EQ(list->entries, job.context()->segments);
        // The header is two commands in a single segment, each with a one-byte payload.
        EXPECT_EQ(SegmentsOf(list), (std::vector<Bytes>{{0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01,
                                                          0x00, c.bandLines}}));
        EXPECT_EQ(job.Complete(), OUTPUT_OK);
    }
}

TEST_F(CommandWriting, PageHeaderIsOneSegmentAndSetsTheEntries) {
    context().bandLines = 16;
    // Establishes that the list has no entries pointer yet, so the check after the call proves
    // that WritePageHeader set it.
    ASSERT_EQ(context().outputList->entries, nullptr);
    ASSERT_EQ(WritePageHeader(context()), OUTPUT_OK);
    EXPECT_EQ(context().outputList->entries, context().segments);
    EXPECT_EQ(Written(), (std::vector<Bytes>{{0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x10}}));
}

TEST_F(CommandWriting, EveryPlaneList) {
    struct Case {
        BandSelection selection;
        std::int16_t layout;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // The three black selections give the same bytes whatever the layout, so they are run for all
    // codes from 0 to 10. The full selection is listed from layout 2 on.
    for (std::int16_t layout = 0; layout <= 10; ++layout) {
        cases.push_back({kSelectK, layout, {0x1B, 0x28, 0x4C, 0x01, 0x00, 0x4B}});
        cases.push_back({kSelectLightK, layout, {0x1B, 0x28, 0x4C, 0x01, 0x00, 0x6B}});
        cases.push_back({kSelectBothK, layout, {0x1B, 0x28, 0x4C, 0x02, 0x00, 0x4B, 0x6B}});
    }
    // Ten letters, 0x0A in the length: the second five repeat the first five with the top bit set,
    // as in 0x43 and 0xC3. Layouts 7 and 10 share this list.
    const Bytes splitList = {0x1B, 0x28, 0x4C, 0x0A, 0x00, 0x43, 0x4D, 0x59, 0x6B, 0x48, 0xC3, 0xCD, 0xD9, 0xEB, 0xC8};
    cases.push_back({kSelectFull, 2, {0x1B, 0x28, 0x4C, 0x03, 0x00, 0x43, 0x4D, 0x59}});
    // Layouts 3 and 4 differ in the last letter alone, 0x4B against 0x6B, which makes a mix-up of
    // the two black inks visible.
    cases.push_back({kSelectFull, 3, {0x1B, 0x28, 0x4C, 0x04, 0x00, 0x43, 0x4D, 0x59, 0x4B}});
    cases.push_back({kSelectFull, 4, {0x1B, 0x28, 0x4C, 0x04, 0x00, 0x43, 0x4D, 0x59, 0x6B}});
    cases.push_back({kSelectFull, 5, {0x1B, 0x28, 0x4C, 0x05, 0x00, 0x43, 0x4D, 0x59, 0x4B, 0x6B}});
    cases.push_back({kSelectFull, 6, {0x1B, 0x28, 0x4C, 0x06, 0x00, 0x43, 0x4D, 0x59, 0x63, 0x6D, 0x6B}});
    cases.push_back({kSelectFull, 7, splitList});
    cases.push_back({kSelectFull, 8, {0x1B, 0x28, 0x4C, 0x05, 0x00, 0x43, 0x4D, 0x59, 0x6B, 0x48}});
    cases.push_back({kSelectFull, 9, {0x1B, 0x28, 0x4C, 0x06, 0x00, 0x63, 0x6D, 0x59, 0x6B, 0x48, 0x68}});
    cases.push_back({kSelectFull, 10, splitList});

    for (const Case& c : cases) {
        SCOPED_TRACE("selection " + std::to_string(c.selection) + ", layout " + std::to_string(c.layout));
        BeginProducingCall(context());
        ClearCommandChain(context());
        context().outputList->count = 0;
        // Set by hand, since the fixture opens a job without setting up a page. WritePlaneList
        // must take the layout from the context.
        context().layoutCode = c.layout;
        ASSERT_EQ(WritePlaneList(context(), c.selection), OUTPUT_OK);
        EXPECT_EQ(Written(), std::vector<Bytes>{c.bytes});
    }
}

// Commands written in one call each land in a node and a segment of their own.
TEST_F(CommandWriting, CommandsOfOneCallKeepTheirOrder) {
    // The header takes its last byte from bandLines, and the full plane list takes its five
    // letters from layoutCode.
    context().bandLines = 8;
    context().layoutCode = 5;
    ASSERT_EQ(WritePageHeader(context()), OUTPUT_OK);
    ASSERT_EQ(WriteSkip(context(), 3), OUTPUT_OK);
    // Two plane lists in a row must both be written: the second neither replaces the first nor is
    // merged with it.
    ASSERT_EQ(WritePlaneList(context(), kSelectBothK), OUTPUT_OK);
    ASSERT_EQ(WritePlaneList(context(), kSelectFull), OUTPUT_OK);
    EXPECT_EQ(Written(), (std::vector<Bytes>{
                             {0x1B, 0x28, 0x49, 0x01, 0x00, 0x01, 0x1B, 0x28, 0x4A, 0x01, 0x00, 0x08},
                             {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x03},
                             {0x1B, 0x28, 0x4C, 0x02, 0x00, 0x4B, 0x6B},
                             {0x1B, 0x28, 0x4C, 0x05, 0x00, 0x43, 0x4D, 0x59, 0x4B, 0x6B},
                         }));
    ExpectDistinctNodes();
    // The chain's head is used before further nodes, and the command starts at the very beginning
    // of its storage.
    EXPECT_EQ(context().outputList->entryBlock[0].data, context().commandChain.base) << "the first lands in the head";
}

}  // namespace
}  // namespace inkband::testing
