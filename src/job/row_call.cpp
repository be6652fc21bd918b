#include "job/row_call.h"

#include "bands/band_assembly.h"
#include "bands/band_rows.h"
#include "bands/plane_lines.h"
#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/printer_commands.h"
#include "context/call_order.h"
#include "job/call_rollback.h"
#include "mode/layout_selection.h"

namespace inkband {

bool RowIsAcceptable(const OutputContext& context, const RasterLine& line) {
    if (line.row < context.nextRow) return false;
    for (int i = 0; i < context.inPlaneCount; ++i) {
        const PlaneLine& plane = line.planeLines[i];
        if (plane.data == nullptr || plane.left == plane.right) continue;
        if (plane.left < 0 || plane.right < plane.left || plane.trim < 0) return false;
        if (static_cast<std::int32_t>(plane.right) - plane.trim > context.lineWidth) return false;
    }
    return true;
}

namespace {

LastAction DecideAction(const OutputContext& context) {
    const PlaneState& plane0 = context.planes[0];
    if (plane0.current.band == plane0.pending.band) return kActionSameBand;
    if (plane0.pending.bandSlot == kNoSlot) return kActionFirstBand;
    return kActionNewBand;
}

// Whether the row's segments fit the lists that carry them: this call's, and
// that of the later call which sends the band the row lies in, where the
// skip over the blank bands before it, its plane list and its blocks must go
// out together. Counted from what the calls will append, before anything is
// written: far rows are refused only where a list cannot carry them.
bool RowFitsLists(const OutputContext& context, LastAction action) {
    std::int32_t now = context.headerState != kHeaderSent ? 1 : 0;
    // Nearly every row is far from the limit. Whatever the action, neither
    // list can need more than the page header, one band of every plane with
    // its plane list, and the skips over every band between the pending band
    // and the row plus the blank bands counted before it (split in two, a
    // skip takes at most one command more). When that fits, the planes need
    // not be looked at.
    const std::int32_t mostPerBand = 1 + context.outPlaneCount;
    const std::int64_t farthestSkip =
        std::int64_t{context.planes[0].current.band} - context.planes[0].pending.band + context.pendingSkip;
    if (now + mostPerBand + 1 + SkipCommandCount(farthestSkip) <= kSegmentCapacity) return true;

    std::int64_t skipBefore = context.pendingSkip;
    BandSelection bandSoFar = kSelectNone;
    BandSelection lastSent = context.lastSelection;
    switch (action) {
        case kActionSameBand:
            bandSoFar = PendingBandSelection(context);
            break;
        case kActionFirstBand:
            skipBefore = context.planes[0].current.band;
            break;
        case kActionNewBand: {
            // The pending band goes out now, or is counted as one more blank
            // band; the skip over the gap behind it goes out at once.
            const BandSelection pending = PendingBandSelection(context);
            now += BandSegments(context, pending, skipBefore, lastSent);
            if (pending == kSelectNone) {
                ++skipBefore;
            } else {
                skipBefore = 0;
                lastSent = pending;
            }
            const std::int64_t gap = std::int64_t{context.planes[0].current.band} - HeldBandsEnd(context);
            now += SkipCommandCount(gap);
            break;
        }
        case kActionNone:
        case kActionPageEnd:
            break;
    }
    if (now > kSegmentCapacity) return false;
    return BandSegments(context, AddRowSelection(context, bandSoFar), skipBefore, lastSent) <= kSegmentCapacity;
}

// Builds the row's output; OUTPUT_OK or the code of what failed.
std::int16_t TakeRow(OutputContext& context, RasterLine& line) {
    for (int o = 0; o < context.outPlaneCount; ++o) {
        context.workLines[o].data = context.lineBuffers[o];
        RewindChain(context.planes[o].chain);
    }
    if (IsSplitLayout(context.layoutCode)) {
        SplitLevels(context, line);
    } else {
        PrepareLines(context, line);
    }
    const LastAction action = DecideAction(context);
    if (!RowFitsLists(context, action)) return OUTPUT_BAD_ARGUMENT;
    if (context.headerState != kHeaderSent) {
        if (const std::int16_t result = WritePageHeader(context); result != OUTPUT_OK) return result;
        context.headerState = kHeaderSent;
    }
    context.lastAction = action;
    switch (action) {
        case kActionSameBand:
            return AppendRow(context) ? OUTPUT_OK : OUTPUT_BAD_ARGUMENT;
        case kActionFirstBand:
            context.pendingSkip = context.planes[0].current.band;
            for (int o = 0; o < context.outPlaneCount; ++o) {
                context.planes[o].pending = context.planes[o].current;
                context.planes[o].pending.bandSlot = kNoSlot;
            }
            return AppendRow(context) ? OUTPUT_OK : OUTPUT_BAD_ARGUMENT;
        default:
            return ChangeBand(context);
    }
}

void SaveChains(OutputContext& context) {
    RecordSavedLengths(context.commandChain);
    for (int o = 0; o < context.outPlaneCount; ++o) RecordSavedLengths(context.planes[o].chain);
}

}  // namespace

std::int16_t ProduceRow(OutputContext& context, RasterLine& line, OutputList** listOut) {
    BeginProducingCall(context);
    std::int16_t result = CheckCall(&context.callState, kCallProduce);
    if (result == OUTPUT_OK && !RowIsAcceptable(context, line)) result = OUTPUT_BAD_ARGUMENT;
    if (result != OUTPUT_OK) {
        SaveChains(context);
        return result;
    }
    ProducingSnapshot snapshot;
    TakeSnapshot(context, snapshot);
    context.outputList->count = 0;
    result = TakeRow(context, line);
    if (result != OUTPUT_OK) {
        RollBack(context, snapshot);
        SaveChains(context);
        return result;
    }
    context.outputList->entries = context.segments;
    *listOut = context.outputList;
    AdvanceCall(&context.callState, kCallProduce);
    context.nextRow = static_cast<std::int64_t>(line.row) + 1;
    SaveChains(context);
    return OUTPUT_OK;
}

std::int16_t ProduceWithoutRow(OutputContext& context) {
    const std::int16_t result = CheckCall(&context.callState, kCallProduce);
    if (result != OUTPUT_OK) return result;
    // Nothing was produced, so the OutputComplete that must follow has
    // nothing to recycle, whatever an earlier call left in lastAction.
    context.lastAction = kActionNone;
    AdvanceCall(&context.callState, kCallProduce);
    return OUTPUT_OK;
}

}  // namespace inkband
