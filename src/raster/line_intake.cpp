/*
 * Takes a raster row from the caller and turns it into output segments, or refuses it. ProduceRow
 * checks call order and row, takes a snapshot, and lets TakeRow send the page header if needed,
 * prepare or split the plane lines, and then append to the pending band or change bands. The
 * stages share the OutputContext: preparation fills each plane's `current`, which is then compared
 * with `pending`. A failure after the snapshot rolls the context back.
 */
#include "raster/line_intake.h"

#include "bands/band_assembly.h"
#include "bands/producing_call.h"
#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/printer_commands.h"
#include "interface/call_order.h"
#include "mode/layout_selection.h"
#include "raster/ink_search.h"
#include "raster/level_split.h"
#include "raster/row_placement.h"
#include "raster/run_length.h"
#include "raster/three_level.h"

namespace inkband {

bool RowIsAcceptable(const OutputContext& context, const RasterLine& line) {
    if (line.row < context.nextRow) return false;
    if (line.row / context.bandLines > kMaxBand) return false;
    for (int i = 0; i < context.inPlaneCount; ++i) {
        const PlaneLine& plane = line.planeLines[i];
        // A blank line's range is not checked, since nothing reads it later in PrepareLines
        // either.
        if (plane.data == nullptr || plane.left == plane.right) continue;
        if (plane.left < 0 || plane.right < plane.left || plane.trim < 0) return false;
        // The trim comes off the right end: right 500 with trim 20 needs a line width of at least
        // 480.
        if (static_cast<std::int32_t>(plane.right) - plane.trim > context.lineWidth) return false;
    }
    return true;
}

void PrepareLines(OutputContext& context, RasterLine& line) {
    for (int i = 0; i < context.inPlaneCount; ++i) {
        PlaneState& plane = context.planes[i];
        PlaneLine& work = context.workLines[i];
        const PlaneLine& given = line.planeLines[i];
        work.data = given.data;
        work.right = given.right;
        work.left = given.left;
        work.trim = given.trim;
        if (work.data != nullptr && work.left != work.right) {
            // Packing comes before measuring because the extent must describe the packed bytes.
            // The work line points at the caller's data here, not at a line buffer.
            if (plane.packThree != 0) PackThreeLevel(work, plane.pixelShift);
            plane.current.blank = FindInkBytes(work, plane.pixelShift, plane.current.first, plane.current.last);
            PlaceRow(context, plane.current, line.row);
        } else {
            PlaceBlankLine(context, plane.current, line.row);
        }
    }
}

namespace {

// Plane 0 decides for all planes, so they must all be placed in the same band. The band comparison
// comes first and wins even when the pending slot is -1.
std::int16_t DecideAction(const OutputContext& context) {
    const PlaneState& plane0 = context.planes[0];
    if (plane0.current.band == plane0.pending.band) return kActionSameBand;
    if (plane0.pending.bandSlot == -1) return kActionFirstBand;
    return kActionNewBand;
}

// Builds the row's output; OUTPUT_OK or the code of what failed.
std::int16_t TakeRow(OutputContext& context, RasterLine& line) {
    if (context.headerState != kHeaderSent) {
        if (const std::int16_t result = WritePageHeader(context); result != OUTPUT_OK) return result;
        context.headerState = kHeaderSent;
    }
    for (int o = 0; o < context.outPlaneCount; ++o) {
        // Set again for each row, because PrepareLines replaces these pointers with the caller's.
        // It must precede the split, which writes its output through them.
        context.workLines[o].data = context.lineBuffers[o];
        RewindChain(context.planes[o].chain);
    }
    if (IsSplitLayout(context.layoutCode)) {
        SplitLevels(context, line);
    } else {
        PrepareLines(context, line);
    }
    const std::int16_t action = DecideAction(context);
    context.lastAction = action;
    switch (action) {
        case kActionSameBand:
            return AppendRow(context) ? OUTPUT_OK : OUTPUT_BAD_ARGUMENT;
        case kActionFirstBand:
            // Bands count from 0, so the band number is also the number of bands above it: a first
            // row in band 3 skips three.
            context.pendingSkip = context.planes[0].current.band;
            for (int o = 0; o < context.outPlaneCount; ++o) {
                context.planes[o].pending = context.planes[o].current;
                // The copy brought over the slot of `current`; -1 is the value DecideAction tests
                // for.
                context.planes[o].pending.bandSlot = -1;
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
    // Taken after the checks, so a refused row needs no rollback, and before the list count and
    // the planes change.
    TakeSnapshot(context, snapshot);
    context.activeList->count = 0;
    result = TakeRow(context, line);
    if (result != OUTPUT_OK) {
        RollBack(context, snapshot);
        // Follows the rollback so that the lengths recorded are those of the restored chains.
        SaveChains(context);
        return result;
    }
    context.activeList->entries = context.segments;
    *listOut = context.outputList;
    AdvanceCall(&context.callState, kCallProduce);
    // Moves on only after success, so a failed row can be given again under its number. Widening
    // before the addition keeps the largest row from overflowing.
    context.nextRow = static_cast<std::int64_t>(line.row) + 1;
    SaveChains(context);
    return OUTPUT_OK;
}

}  // namespace inkband
