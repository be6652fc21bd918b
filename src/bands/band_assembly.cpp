#include "bands/band_assembly.h"

#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/plane_lists.h"
#include "commands/printer_commands.h"
#include "commands/raster_block.h"
#include "mode/layout_selection.h"
#include "raster/run_length.h"

namespace inkband {

void PadBand(OutputContext& context, PlaneState& plane) {
    AppendEmptyRows(plane.chain, context.bandLines - 1 - plane.pending.bandSlot);
    plane.pending.bandSlot = static_cast<std::int16_t>(context.bandLines - 1);
}

namespace {

std::int16_t SelectionAfter(std::int16_t selection, int plane, const LayoutFacts& facts) {
    if (selection == kSelectFull) return kSelectFull;
    if (plane == facts.kPlane) {
        if (selection == kSelectNone) return kSelectK;
        return selection == kSelectLightK ? std::int16_t{kSelectBothK} : selection;
    }
    if (plane == facts.lightKPlane) {
        if (selection == kSelectNone) return kSelectLightK;
        return selection == kSelectK ? std::int16_t{kSelectBothK} : selection;
    }
    return kSelectFull;
}

bool SendsPlane(std::int16_t selection, int plane, const LayoutFacts& facts) {
    switch (selection) {
        case kSelectK: return plane == facts.kPlane;
        case kSelectLightK: return plane == facts.lightKPlane;
        case kSelectBothK: return plane == facts.kPlane || plane == facts.lightKPlane;
        default: return true;
    }
}

}  // namespace

std::int16_t EmitBand(OutputContext& context) {
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    std::int16_t selection = kSelectNone;
    // A plane whose rows are all lone end-of-line codes carries no ink; the
    // length field alone tells.
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& block = context.planes[i].chain;
        const std::int32_t length = RasterBlockLength(block);
        if (length == context.bandLines || length == 0) {
            ResetRasterBlock(block);
        } else {
            selection = SelectionAfter(selection, i, facts);
        }
    }
    if (selection == kSelectNone) {
        ++context.pendingSkip;
        return OUTPUT_OK;
    }
    if (context.pendingSkip > 0) {
        if (const std::int16_t result = WriteSkip(context, context.pendingSkip); result != OUTPUT_OK) return result;
        context.pendingSkip = 0;
    }
    if (selection != context.lastSelection) {
        if (const std::int16_t result = WritePlaneList(context, selection); result != OUTPUT_OK) return result;
    }
    context.lastSelection = selection;
    for (int i = 0; i < context.outPlaneCount; ++i) {
        if (!SendsPlane(selection, i, facts)) continue;
        if (const std::int16_t result = AppendSegment(context, context.planes[i].chain); result != OUTPUT_OK) {
            return result;
        }
    }
    return OUTPUT_OK;
}

std::int16_t EmitPendingBands(OutputContext& context, std::int32_t limit) {
    // Counted locally: a page without planes has no plane 0 to advance.
    const std::int32_t first = context.planes[0].pending.band;
    std::int16_t result = OUTPUT_OK;
    for (std::int32_t band = first; band < limit && result == OUTPUT_OK; ++band) {
        result = EmitBand(context);
        for (int i = 0; i < context.outPlaneCount; ++i) ++context.planes[i].pending.band;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) context.planes[i].pending.band = first;
    return result;
}

std::int16_t ChangeBand(OutputContext& context) {
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& carry = context.carry[i];
        carry.mark = carry.base;
        carry.cursor = carry.base + carry.savedLength;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) {
        PlaneState& plane = context.planes[i];
        PadBand(context, plane);
        BufferNode& carry = context.carry[i];
        AppendEmptyRows(carry, plane.current.bandSlot);
        const std::int32_t rowsAfter = context.bandLines - 1 - plane.current.bandSlot;
        if (!EncodeLine(plane.current, carry, context.workLines[i].data, rowsAfter)) return OUTPUT_BAD_ARGUMENT;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) {
        context.carry[i].savedLength = ContentLength(context.carry[i]);
    }

    const std::int32_t pendingBand = context.planes[0].pending.band;
    const std::int32_t newBand = context.planes[0].current.band;
    const std::int32_t limit = newBand < pendingBand + context.bandBufferCount ? newBand
                                                                               : pendingBand + context.bandBufferCount;
    if (const std::int16_t result = EmitPendingBands(context, limit); result != OUTPUT_OK) return result;
    const std::int32_t gap = newBand - limit;
    if (gap > 0) return WriteSkip(context, gap);
    return OUTPUT_OK;
}

}  // namespace inkband
