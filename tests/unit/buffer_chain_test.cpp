// Buffer chains and the output list: which node a command lands in, what
// survives a rewind, what a segment covers, and that a refused producing call
// leaves every handed-out byte alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "context/output_context.h"
#include "platform/allocation.h"
#include "support/job_driver.h"

namespace inkband::testing {
namespace {

// Bytes go in at the cursor, which moves on past them; `savedLength` stays as it was until
// RecordSavedLengths runs. Nothing here checks the capacity, so a caller must keep its bytes
// within the node.
void Write(BufferNode& node, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) *node.cursor++ = byte;
}

// The null check has to come first, because the last condition reads the whole capacity from
// `base`. That condition also demands zeros throughout, so a node whose cursor was merely moved
// back over old bytes does not pass as fresh.
bool IsEmptyFreshNode(const BufferNode& node, std::int32_t capacity) {
    return node.base != nullptr && node.capacity == capacity && node.cursor == node.base &&
           node.savedLength == 0 && node.ownedNext == nullptr &&
           std::all_of(node.base, node.base + capacity, [](std::uint8_t byte) { return byte == 0; });
}

TEST(CommandChain, EachCommandOfACallGetsANodeOfItsOwn) {
    Job job;
    OutputContext& context = *job.context();
    BufferNode& head = context.commandChain;
    const std::int64_t before = LiveBlocks();

    BufferNode* first = FindFreeNode(head);
    ASSERT_EQ(first, &head);
    // Finding a node does not claim it. What takes it out of the search is a cursor moved past
    // `base`, so a caller must write its command before asking for the next node.
    EXPECT_EQ(FindFreeNode(head), &head) << "an empty head is still free";
    Write(*first, {0x1B, 0x28, 0x49});

    BufferNode* second = FindFreeNode(head);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, &head);
    EXPECT_TRUE(IsEmptyFreshNode(*second, 80));
    EXPECT_EQ(head.ownedNext, second);
    Write(*second, {0x0C});

    BufferNode* third = FindFreeNode(head);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second);
    EXPECT_TRUE(IsEmptyFreshNode(*third, 80));
    EXPECT_EQ(second->ownedNext, third);
    // The head's record is part of the context and its storage is already in `before`, so the 4
    // are two appended nodes at one record and one storage block each.
    EXPECT_EQ(LiveBlocks(), before + 4) << "two node records and their storage";

    // As at the end of a producing call and in the OutputComplete after it:
    // saved, rewound, cleared; every node keeps its storage, empty, and the
    // next call's commands take them in order without allocating.
    std::uint8_t* const storage = head.base;
    // The order matters: a rewind puts each cursor at its saved length, here 3, 1 and 0, so the
    // lengths have to be recorded first. Clearing then sets cursors and lengths to zero. Without
    // it the rewind of the next call would bring the old commands back, and the search would pass
    // over the first two nodes.
    RecordSavedLengths(head);
    RewindChain(head);
    ClearCommandChain(context);
    for (const BufferNode* node : {&head, second, third}) {
        EXPECT_NE(node->base, nullptr);
        EXPECT_EQ(node->cursor, node->base);
        EXPECT_EQ(node->savedLength, 0);
        EXPECT_EQ(node->capacity, 80);
    }
    // The same address shows that the storage was kept, not freed and allocated again, which the
    // block count alone could not tell.
    EXPECT_EQ(head.base, storage);
    EXPECT_EQ(LiveBlocks(), before + 4);
    RewindChain(head);  // the next producing call begins
    EXPECT_EQ(FindFreeNode(head), &head);
    Write(head, {0x0C});
    EXPECT_EQ(FindFreeNode(head), second);
    Write(*second, {0x0C});
    EXPECT_EQ(FindFreeNode(head), third);
    EXPECT_EQ(LiveBlocks(), before + 4);

    // OutputClose frees the whole chain, the head's storage with the nodes.
    FreeChain(head);
    EXPECT_EQ(head.ownedNext, nullptr);
    EXPECT_EQ(head.cursor, head.base);
    // Five blocks go: two records, their two storage blocks and the head's storage. From `before`
    // + 4 that leaves `before` - 1, as the head's storage was allocated before the count was
    // taken.
    EXPECT_EQ(LiveBlocks(), before - 1);
}

TEST(CommandChain, FindFreeNodeTakesTheFirstEmptyNodeBeforeAppending) {
    Job job;
    BufferNode& head = job.context()->commandChain;
    Write(head, {1, 2, 3});
    BufferNode* second = FindFreeNode(head);
    ASSERT_NE(second, nullptr);
    Write(*second, {4});
    // Head and second node both hold bytes, so this call appends a third. Emptying the second by
    // hand afterwards leaves two free nodes, and the search has to settle on the earlier one.
    ASSERT_NE(FindFreeNode(head), nullptr);
    second->cursor = second->base;
    RecordSavedLengths(head);  // head keeps 3 bytes, the second and third nodes none
    RewindChain(head);
    // Counted after the third node exists, so a difference could come from the search below alone.
    const std::int64_t before = LiveBlocks();
    EXPECT_EQ(FindFreeNode(head), second);
    EXPECT_EQ(LiveBlocks(), before);
}

// A page setup makes sure the job holds command nodes for the commands a
// call sends besides the first; OutputComplete empties them and keeps them,
// so every producing call starts from an empty chain and allocates none.
TEST(CommandChain, PageSetupReservesNodesThatOutputCompleteEmptiesAndKeeps) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 16);  // layout 3, 8 rows per band
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    const BufferNode& head = job.context()->commandChain;
    std::vector<const BufferNode*> nodes;
    for (const BufferNode* node = &head; node != nullptr; node = node->ownedNext) nodes.push_back(node);
    // The one is the head, which is part of the context; the reserve is linked behind it.
    ASSERT_EQ(nodes.size(), 1u + kReservedCommandNodes);
    for (const BufferNode* node : nodes) EXPECT_TRUE(node->base != nullptr && node->capacity == 80);

    std::uint8_t ink[2] = {0xFF, 0x00};
    RasterLine line{};
    line.planeLines[3] = {ink, 16, 0, 0, 0};
    Bytes stream;
    ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK);
    // Both counters are read after the first row, so that the next call is measured by itself. The
    // attempts also show a block that was allocated and freed again within the call, which the
    // live count would miss.
    const std::int64_t live = LiveBlocks();
    const std::int64_t attempted = AllocationsAttempted();
    // With 8 rows to a band, row 30 falls in band 30 / 8 = 3, so bands 1 and 2 lie empty between
    // it and the inked band 0.
    line.row = 30;  // band 0 goes out with its plane list, then a skip
    std::vector<Bytes> segments;
    ASSERT_EQ(job.Produce(line, &segments), OUTPUT_OK);
    // A raster block starts 1B 28 46, so a third byte other than 46 marks a command. The size test
    // comes first because a command can be a single byte, such as 0C, and has no third byte to
    // read.
    const auto commands = std::count_if(segments.begin(), segments.end(),
                                        [](const Bytes& segment) { return segment.size() < 3 || segment[2] != 0x46; });
    // At least two commands mean that the head alone was not enough; otherwise the unchanged
    // allocation count would say nothing about the reserved nodes.
    EXPECT_GE(commands, 2);
    EXPECT_EQ(AllocationsAttempted(), attempted);
    // The producing call has recorded its lengths by now, so the zeros found after OutputComplete
    // are its doing.
    EXPECT_GT(head.savedLength, 0);
    ASSERT_EQ(job.Complete(), OUTPUT_OK);
    std::vector<const BufferNode*> after;
    for (const BufferNode* node = &head; node != nullptr; node = node->ownedNext) {
        after.push_back(node);
        EXPECT_EQ(node->savedLength, 0);
        EXPECT_EQ(node->cursor, node->base);
    }
    // The vectors hold addresses, so this compares the nodes themselves and their order, not just
    // how many there are.
    EXPECT_EQ(after, nodes);
    EXPECT_EQ(LiveBlocks(), live);

    // The next page finds its reserve already there.
    ASSERT_EQ(job.EndPage(stream), OUTPUT_OK);
    const std::int64_t beforeSecondPage = AllocationsAttempted();
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    // Three allocations for each of four planes make 12. An appended node costs two, its record
    // and its storage, so even one node added to the reserve here would raise the count to 14.
    EXPECT_EQ(AllocationsAttempted() - beforeSecondPage, 3 * 4) << "only the four planes' page buffers";
}

TEST(BufferChain, RewindRestoresSavedContent) {
    const std::int64_t before = LiveBlocks();
    // The head is a local variable, so it adds its storage but no record to the live blocks.
    BufferNode head{};
    ASSERT_TRUE(InitialiseNode(head, 80));
    BufferNode* second = AppendNode(head, 40);
    ASSERT_NE(second, nullptr);
    BufferNode* third = AppendNode(*second, 40);
    ASSERT_NE(third, nullptr);

    Write(head, {0xA1, 0xA2});
    Write(*second, {0xB1});
    RecordSavedLengths(head);
    EXPECT_EQ(head.savedLength, 2);
    EXPECT_EQ(second->savedLength, 1);
    EXPECT_EQ(third->savedLength, 0);

    // Content written after the save is undone.
    Write(head, {0xA3, 0xA4});
    Write(*second, {0xB2});
    Write(*third, {0xC1, 0xC2});
    RewindChain(head);
    EXPECT_EQ(head.cursor, head.base + 2);
    EXPECT_EQ(second->cursor, second->base + 1);
    EXPECT_EQ(third->cursor, third->base) << "a node saved empty rewinds to empty";
    // The saved bytes must still be there, since a rewind that restored the cursor over wiped
    // storage would send the wrong content.
    EXPECT_EQ(head.base[0], 0xA1);
    EXPECT_EQ(head.base[1], 0xA2);

    FreeChain(head);
    EXPECT_EQ(head.base, nullptr);
    EXPECT_EQ(head.cursor, nullptr);
    EXPECT_EQ(head.ownedNext, nullptr);
    EXPECT_EQ(LiveBlocks(), before);
    // This relies on the first release having set `base` and `ownedNext` to null; stale pointers
    // would be freed twice.
    FreeChain(head);  // a second release finds nothing
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(BufferChain, AppendNodeFailuresLeaveAChainThatStillFrees) {
    const std::int64_t before = LiveBlocks();
    BufferNode head{};
    ASSERT_TRUE(InitialiseNode(head, 80));

    // The number counts allocations from this call on, and 0 switches the failure off. AppendNode
    // allocates the record first and the storage second, so 1 and 2 pick out its two steps.
    FailAllocationNumber(1);  // the node record
    EXPECT_EQ(AppendNode(head, 80), nullptr);
    FailAllocationNumber(0);
    EXPECT_EQ(head.ownedNext, nullptr);

    FailAllocationNumber(2);  // the node's storage: the record stays linked, without storage
    EXPECT_EQ(AppendNode(head, 80), nullptr);
    FailAllocationNumber(0);
    ASSERT_NE(head.ownedNext, nullptr);
    EXPECT_EQ(head.ownedNext->base, nullptr);

    // A size of 0 gives a linked record without storage, and null.
    BufferNode* storageless = head.ownedNext;
    EXPECT_EQ(AppendNode(*storageless, 0), nullptr);
    ASSERT_NE(storageless->ownedNext, nullptr);
    EXPECT_EQ(storageless->ownedNext->base, nullptr);

    // The chain is now a head with storage and two records without. The release has to go on past
    // a null `base`, or the last record would stay live.
    FreeChain(head);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(BufferChain, FindFreeNodePassesOnAFailedAppend) {
    Job job;
    BufferNode& head = job.context()->commandChain;
    // The head must hold something, or the search would return it without allocating and the
    // failure would never be met.
    Write(head, {1});
    FailAllocationNumber(1);
    EXPECT_EQ(FindFreeNode(head), nullptr);
    FailAllocationNumber(0);
}

TEST(OutputList, SegmentCoversTheWholeContentOfANode) {
    Job job;
    OutputContext& context = *job.context();
    BeginProducingCall(context);
    // The entry indexes and the count of 2 below depend on starting from an empty list.
    context.outputList->count = 0;
    BufferNode& head = context.commandChain;
    Write(head, {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01});
    BufferNode* second = FindFreeNode(head);
    ASSERT_NE(second, nullptr);
    Write(*second, {0x0C});

    ASSERT_EQ(AppendSegment(context, head), OUTPUT_OK);
    ASSERT_EQ(AppendSegment(context, *second), OUTPUT_OK);
    const OutputList& list = *context.outputList;
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.entryBlock, context.segments);
    // The segment points into the node's own storage and is no copy, so the node's bytes must stay
    // put for as long as the list is handed out.
    EXPECT_EQ(list.entryBlock[0].data, head.base);
    EXPECT_EQ(list.entryBlock[0].length, 7);
    EXPECT_EQ(list.entryBlock[1].data, second->base);
    EXPECT_EQ(list.entryBlock[1].length, 1);
}

TEST(OutputList, FullSegmentArrayTakesNoMore) {
    Job job;
    OutputContext& context = *job.context();
    BeginProducingCall(context);
    // Only the count is set to the limit; the entries themselves are not filled in.
    context.outputList->count = 108;
    Write(context.commandChain, {0x0C});
    EXPECT_EQ(AppendSegment(context, context.commandChain), OUTPUT_BAD_ARGUMENT);
    EXPECT_EQ(context.outputList->count, 108);
}

TEST(RasterBuffers, RewindReturnsABandBufferToItsEmptyBlock) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 16);
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    BufferNode& band = job.context()->planes[0].chain;
    Write(band, {0x80, 0x80});
    RewindChain(band);
    // The two bytes had moved the cursor to `base` + 7. A band buffer goes back to 5, not to 0 as
    // an empty command node does, because the next payload needs the block's envelope in front of
    // it.
    EXPECT_EQ(band.cursor, band.base + 5);
    EXPECT_EQ(Bytes(band.base, band.cursor), (Bytes{0x1B, 0x28, 0x46, 0x00, 0x00}));
}

// ---------------------------------------------------------------------------
// A refused producing call touches nothing.

struct NodeImage {
    const BufferNode* node;
    std::uint8_t* base;
    std::uint8_t* cursor;
    BufferNode* ownedNext;
    std::int32_t savedLength;
    Bytes content;  // from base up to the larger of cursor and the saved length

    // Pointers compare by address and `content` by its bytes, so a buffer that moved counts as
    // changed even when it holds the same bytes.
    bool operator==(const NodeImage&) const = default;
};

std::vector<NodeImage> ImageOf(const BufferNode& head) {
    std::vector<NodeImage> image;
    for (const BufferNode* node = &head; node != nullptr; node = node->ownedNext) {
        Bytes content;
        if (node->base != nullptr) {
            // Taking the larger of the two covers bytes on either side of a rewind: with the
            // cursor at 1 and a saved length of 3, three bytes are copied, so a change to the
            // third is still seen.
            const std::int32_t used = std::max<std::int32_t>(
                static_cast<std::int32_t>(node->cursor - node->base), node->savedLength);
            content.assign(node->base, node->base + used);
        }
        image.push_back({node, node->base, node->cursor, node->ownedNext, node->savedLength, content});
    }
    return image;
}

struct ContextImage {
    std::int16_t count;
    OutputSegment* entries;
    OutputSegment* entryBlock;
    // These are copies up to `count`, since comparing the array's address would not show an entry
    // overwritten in place.
    std::vector<OutputSegment> segments;
    std::vector<std::vector<NodeImage>> chains;  // command chain, band buffers, carry buffers
    std::int16_t lastAction;
    std::int16_t headerState;
    std::int16_t state;
};

ContextImage ImageOf(const OutputContext& context) {
    // The values are matched to the members by position, with the two empty braces standing for
    // `segments` and `chains`, so a new or moved member of ContextImage needs the same change
    // here.
    ContextImage image{context.outputList->count, context.outputList->entries, context.outputList->entryBlock,
                       {}, {}, context.lastAction, context.headerState, context.callState->state};
    // A negative count is taken as zero, which keeps the end of the range from falling before its
    // start.
    image.segments.assign(context.segments, context.segments + std::max<int>(image.count, 0));
    image.chains.push_back(ImageOf(context.commandChain));
    for (int i = 0; i < context.outPlaneCount; ++i) {
        image.chains.push_back(ImageOf(context.planes[i].chain));
        image.chains.push_back(ImageOf(context.carry[i]));
    }
    return image;
}

void ExpectSameImage(const ContextImage& before, const ContextImage& after) {
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.entries, before.entries);
    EXPECT_EQ(after.entryBlock, before.entryBlock);
    // The loop indexes both vectors by the length of `before`, so unequal sizes have to stop the
    // comparison here.
    ASSERT_EQ(after.segments.size(), before.segments.size());
    for (std::size_t i = 0; i < before.segments.size(); ++i) {
        EXPECT_EQ(after.segments[i].data, before.segments[i].data) << "segment " << i;
        EXPECT_EQ(after.segments[i].length, before.segments[i].length) << "segment " << i;
    }
    EXPECT_TRUE(after.chains == before.chains) << "a buffer, cursor, link or saved length changed";
    EXPECT_EQ(after.lastAction, before.lastAction);
    EXPECT_EQ(after.headerState, before.headerState);
    EXPECT_EQ(after.state, before.state);
}

void ExpectRefusalsChangeNothing(Job& job, std::int16_t producingRefusal) {
    const ContextImage before = ImageOf(*job.context());
    OutputList sentinel{};
    // Pointing at a local list lets the check below notice a refused call that stores anything
    // here, null included.
    OutputList* listOut = &sentinel;
    RasterLine line{};
    line.row = 30;
    EXPECT_EQ(OutputProduceTwo(job.handle(), &line, &listOut), producingRefusal);
    EXPECT_EQ(OutputFlush(job.handle(), &listOut), producingRefusal);
    // The form feed is expected to give the same code in both states tested, while the other two
    // give the one passed in.
    EXPECT_EQ(OutputFormFeed(job.handle(), &listOut, 30), OUTPUT_REFUSED);
    EXPECT_EQ(listOut, &sentinel);
    // One comparison serves all three calls, so a difference does not tell which of them made it.
    ExpectSameImage(before, ImageOf(*job.context()));
}

TEST(RefusedProducingCall, LeavesListAndBuffersAsTheyWere) {
    Job job;
    const SetupBlock setup = MakeSetup({.quality = 15}, 300, 16);  // layout 3, 8 rows per band
    ASSERT_EQ(job.InitTwo(setup), OUTPUT_OK);
    ASSERT_EQ(job.InitPart(setup), OUTPUT_OK);
    std::uint8_t ink[2] = {0xF0, 0x0F};
    RasterLine line{};
    line.planeLines[0] = {ink, 16, 0, 0, 0};
    line.planeLines[3] = {ink, 16, 0, 0, 0};
    Bytes stream;
    ASSERT_EQ(job.SendRow(line, stream), OUTPUT_OK);

    // A row in band 2 leaves band 0, a skip and the row in the carry buffers
    // handed out: several command nodes, band and carry content.
    line.row = 17;
    ASSERT_EQ(job.Produce(line), OUTPUT_OK);
    // Without a second command node the image would cover the head alone, and a change further
    // down the chain would go untested.
    ASSERT_NE(job.context()->commandChain.ownedNext, nullptr);
    {
        SCOPED_TRACE("while the list is out");
        ExpectRefusalsChangeNothing(job, OUTPUT_OUT_OF_ORDER);
    }

    ASSERT_EQ(job.Complete(), OUTPUT_OK);
    {
        SCOPED_TRACE("OutputComplete without a list out");
        // A new image is needed, as the OutputComplete that succeeded has itself emptied the
        // command chain.
        const ContextImage before = ImageOf(*job.context());
        EXPECT_EQ(job.Complete(), OUTPUT_OUT_OF_ORDER);
        ExpectSameImage(before, ImageOf(*job.context()));
    }

    ASSERT_EQ(job.Flush(), OUTPUT_OK);
    {
        SCOPED_TRACE("after the page end");
        ExpectRefusalsChangeNothing(job, OUTPUT_OUT_OF_ORDER);
    }
}

}  // namespace
}  // namespace inkband::testing
