#include "bands/page_end.h"

#include <cstring>

#include "bands/band_assembly.h"
#include "bands/producing_call.h"
#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/printer_commands.h"
#include "commands/raster_block.h"
#include "interface/call_order.h"
#include "platform/allocation.h"

namespace inkband {

void ReleasePageBuffers(OutputContext& context) {
    for (int i = 0; i < OUTPUT_MAX_PLANES; ++i) {
        FreeChain(context.planes[i].chain);
        BufferNode& carry = context.carry[i];
        Release(carry.base);
        carry.mark = nullptr;
        carry.cursor = nullptr;
        carry.capacity = 0;
        carry.savedLength = 0;
        Release(context.lineBuffers[i]);
    }
}

namespace {

std::int16_t FlushWork(OutputContext& context) {
    if (context.variantMode == 1 && context.bandBufferCount == 0) {
        // A variant job that never set a page up: header and form feed only.
        if (const std::int16_t result = WritePageHeader(context); result != OUTPUT_OK) return result;
        return WriteFormFeed(context);
    }
    if (context.headerState != kHeaderSent) {
        if (const std::int16_t result = WritePageHeader(context); result != OUTPUT_OK) return result;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) {
        RewindChain(context.planes[i].chain);
        PadBand(context, context.planes[i]);
    }
    // Blank bands at the end of a page are never sent: pendingSkip stays unsent.
    return EmitPendingBands(context, context.planes[0].pending.band + context.bandBufferCount);
}

}  // namespace

std::int16_t FlushPage(OutputContext& context, OutputList** listOut) {
    BeginProducingCall(context);
    std::int16_t result = CheckCall(&context.callState, kCallFlush);
    if (result != OUTPUT_OK) {
        RecordSavedLengths(context.commandChain);
        return result;
    }
    ProducingSnapshot snapshot;
    TakeSnapshot(context, snapshot);
    context.activeList->count = 0;
    context.lastAction = kActionPageEnd;
    if (context.variantMode == 1 && context.bandBufferCount == 1) {
        // Variant page end with a page set up: an empty list, and the call
        // order stays where it was.
        *listOut = context.outputList;
        RecordSavedLengths(context.commandChain);
        return OUTPUT_OK;
    }
    result = FlushWork(context);
    if (result != OUTPUT_OK) {
        RollBack(context, snapshot);
        return result;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) RecordSavedLengths(context.planes[i].chain);
    *listOut = context.outputList;
    AdvanceCall(&context.callState, kCallFlush);
    RecordSavedLengths(context.commandChain);
    return OUTPUT_OK;
}

std::int16_t FeedForm(OutputContext& context, OutputList** listOut, std::int32_t feedTo) {
    // No state that a job reaches lets the form feed through the call order;
    // the feed itself is therefore never carried out.
    (void)listOut;
    (void)feedTo;
    BeginProducingCall(context);
    const std::int16_t result = CheckCall(&context.callState, kCallFormFeed);
    RecordSavedLengths(context.commandChain);
    return result != OUTPUT_OK ? result : static_cast<std::int16_t>(OUTPUT_BAD_ARGUMENT);
}

namespace {

// After a new band: the emitted band buffers take the carry content, which
// holds the new band's first rows; the carry buffers are emptied.
void RecycleNewBand(OutputContext& context) {
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& band = context.planes[i].chain;
        BufferNode& carry = context.carry[i];
        carry.mark = carry.base;
        carry.cursor = carry.base + carry.savedLength;
        const std::int32_t length = ContentLength(carry);
        std::memcpy(band.mark, carry.mark, static_cast<std::size_t>(length));
        band.cursor = band.mark + length;
        ResetRasterBlock(carry);
        carry.savedLength = ContentLength(carry);
        context.planes[i].pending = context.planes[i].current;
    }
}

}  // namespace

std::int16_t CompleteCall(OutputContext& context) {
    const std::int16_t result = CheckCall(&context.callState, kCallComplete);
    if (result != OUTPUT_OK) return result;
    RewindChain(context.commandChain);
    for (int i = 0; i < context.outPlaneCount; ++i) RewindChain(context.planes[i].chain);
    switch (context.lastAction) {
        case kActionSameBand:
        case kActionFirstBand:
            for (int i = 0; i < context.outPlaneCount; ++i) context.planes[i].pending = context.planes[i].current;
            break;
        case kActionNewBand:
            RecycleNewBand(context);
            break;
        case kActionPageEnd:
            ReleasePageBuffers(context);
            break;
        default:
            break;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) RecordSavedLengths(context.planes[i].chain);
    ClearCommandChain(context);
    AdvanceCall(&context.callState, kCallComplete);
    return OUTPUT_OK;
}

}  // namespace inkband
