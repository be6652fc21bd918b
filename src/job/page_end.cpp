#include "job/page_end.h"

#include "bands/band_assembly.h"
#include "bands/band_recycling.h"
#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/printer_commands.h"
#include "context/call_order.h"
#include "job/call_rollback.h"

namespace inkband {
namespace {

std::int16_t FlushWork(OutputContext& context) {
    if (context.variantMode && context.bandBufferCount == kNoBandBuffers) {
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
    return EmitPendingBands(context, HeldBandsEnd(context));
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
    context.outputList->count = 0;
    context.lastAction = kActionPageEnd;
    if (context.variantMode && context.bandBufferCount == kOneBandBuffer) {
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
    static_cast<void>(listOut);
    static_cast<void>(feedTo);
    BeginProducingCall(context);
    const std::int16_t result = CheckCall(&context.callState, kCallFormFeed);
    RecordSavedLengths(context.commandChain);
    return result != OUTPUT_OK ? result : static_cast<std::int16_t>(OUTPUT_BAD_ARGUMENT);
}

std::int16_t CompleteCall(OutputContext& context) {
    const std::int16_t result = CheckCall(&context.callState, kCallComplete);
    if (result != OUTPUT_OK) return result;
    RewindChain(context.commandChain);
    for (int i = 0; i < context.outPlaneCount; ++i) RewindChain(context.planes[i].chain);
    switch (context.lastAction) {
        case kActionSameBand:
        case kActionFirstBand:
            KeepCurrentRows(context);
            break;
        case kActionNewBand:
            RecycleNewBand(context);
            break;
        case kActionPageEnd:
            ReleasePageBuffers(context);
            break;
        case kActionNone:
            break;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) RecordSavedLengths(context.planes[i].chain);
    ClearCommandChain(context);
    AdvanceCall(&context.callState, kCallComplete);
    return OUTPUT_OK;
}

}  // namespace inkband
