/*
 * Turns finished bands of coded rows into output segments, and predicts how many segments a band
 * will take. Each plane collects its rows in a chain; a band's inked planes are folded into one
 * selection, which decides the plane list and the raster blocks sent. Blank bands only raise
 * pendingSkip, which is written out before the next inked band. When a row falls in a later band,
 * ChangeBand pads the pending band, codes the row into the carry buffers and then emits, so the
 * carry must be recycled into the chains afterwards.
 */
#include "bands/band_assembly.h"

#include <algorithm>

#include "bands/band_rows.h"
#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "commands/plane_lists.h"
#include "commands/printer_commands.h"
#include "commands/raster_block.h"
#include "mode/layout_selection.h"

namespace inkband {

// With 8 lines per band and slot 5 filled last, this adds 2 empty rows and moves the slot to 7. A
// band that is already full gets none, so a repeated call changes nothing.
void PadBand(OutputContext& context, PlaneState& plane) {
    AppendEmptyRows(plane.chain, context.bandLines - 1 - plane.pending.bandSlot);
    plane.pending.bandSlot = static_cast<std::int16_t>(context.bandLines - 1);
}

namespace {

// Adds one inked plane to a selection, which can only grow. K and light K together give
// kSelectBothK in either order; a plane that is neither gives kSelectFull, which no later plane
// can narrow.
BandSelection SelectionAfter(BandSelection selection, int plane, const LayoutFacts& facts) {
    if (selection == kSelectFull) return kSelectFull;
    if (plane == facts.kPlane) {
        if (selection == kSelectNone) return kSelectK;
        return selection == kSelectLightK ? kSelectBothK : selection;
    }
    if (plane == facts.lightKPlane) {
        if (selection == kSelectNone) return kSelectLightK;
        return selection == kSelectK ? kSelectBothK : selection;
    }
    return kSelectFull;
}

// The default branch also catches kSelectNone, so callers must deal with a blank band before
// asking.
bool SendsPlane(BandSelection selection, int plane, const LayoutFacts& facts) {
    switch (selection) {
        case kSelectK: return plane == facts.kPlane;
        case kSelectLightK: return plane == facts.lightKPlane;
        case kSelectBothK: return plane == facts.kPlane || plane == facts.lightKPlane;
        default: return true;
    }
}

// A plane whose `rows` rows are all lone end-of-line codes carries no ink:
// an inked row codes to three bytes or more, so the length field alone tells.
bool BlockIsBlank(const BufferNode& block, std::int32_t rows) {
    const std::int32_t length = RasterBlockLength(block);
    return length == rows || length == 0;
}

}  // namespace

BandSelection PendingBandSelection(const OutputContext& context) {
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    BandSelection selection = kSelectNone;
    for (int i = 0; i < context.outPlaneCount; ++i) {
        const PlaneState& plane = context.planes[i];
        // The slot is zero-based, so slot 4 means 5 rows are in the block so far.
        if (!BlockIsBlank(plane.chain, plane.pending.bandSlot + 1)) selection = SelectionAfter(selection, i, facts);
    }
    return selection;
}

BandSelection AddRowSelection(const OutputContext& context, BandSelection selection) {
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    for (int i = 0; i < context.outPlaneCount; ++i) {
        if (context.planes[i].current.blank == kInk) selection = SelectionAfter(selection, i, facts);
    }
    return selection;
}

// Must count the way EmitBand writes, or the decision based on it goes wrong. For example, a full
// selection of 4 planes with nothing to skip and a changed, non-empty plane list costs 1 + 4 = 5
// segments.
std::int32_t BandSegments(const OutputContext& context, BandSelection selection, std::int64_t pendingSkip,
                          BandSelection lastSent) {
    if (selection == kSelectNone) return 0;
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    std::int32_t segments = SkipCommandCount(pendingSkip);
    if (selection != lastSent && PlaneListFor(selection, context.layoutCode).length > 0) ++segments;
    for (int i = 0; i < context.outPlaneCount; ++i) {
        if (SendsPlane(selection, i, facts)) ++segments;
    }
    return segments;
}

std::int16_t EmitBand(OutputContext& context) {
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    BandSelection selection = kSelectNone;
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& block = context.planes[i].chain;
        // The block is compared with the full band height, so every plane must have been padded
        // first; a blank block of fewer rows would pass for an inked one.
        if (BlockIsBlank(block, context.bandLines)) {
            // A full selection sends blank planes too, so their blocks are emptied of end-of-line
            // codes first.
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
        // Cleared only after the skip was written, so a failed write keeps the count.
        context.pendingSkip = 0;
    }
    // A plane list stays in force for following bands, so it is repeated only when the set
    // changes. Blank bands return earlier and leave lastSelection alone.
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

std::int16_t EmitPendingBands(OutputContext& context, std::int64_t limit) {
    // Counted locally and in 64 bits: a page without planes has no plane 0
    // to advance, and the band after the last one an int32 row reaches does
    // not fit an int32.
    std::int16_t result = OUTPUT_OK;
    for (std::int64_t band = context.planes[0].pending.band; band < limit && result == OUTPUT_OK; ++band) {
        result = EmitBand(context);
    }
    return result;
}

std::int16_t ChangeBand(OutputContext& context) {
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& carry = context.carry[i];
        // The end of the carry content comes from savedLength, not from where the cursor was left.
        carry.cursor = carry.base + carry.savedLength;
    }
    for (int i = 0; i < context.outPlaneCount; ++i) {
        PlaneState& plane = context.planes[i];
        PadBand(context, plane);
        BufferNode& carry = context.carry[i];
        // The new row need not be the first of its band: in slot 2 it follows 2 empty rows, and
        // with 8 lines per band 5 more must still fit.
        AppendEmptyRows(carry, plane.current.bandSlot);
        const std::int32_t rowsAfter = context.bandLines - 1 - plane.current.bandSlot;
        if (!EncodeLine(*context.kernels, plane.current, carry, context.workLines[i].data, rowsAfter)) {
            // Every plane is coded before anything is emitted, so this error leaves the output
            // untouched.
            return OUTPUT_BAD_ARGUMENT;
        }
    }
    for (int i = 0; i < context.outPlaneCount; ++i) {
        context.carry[i].savedLength = ContentLength(context.carry[i]);
    }

    const std::int64_t newBand = context.planes[0].current.band;
    // With the pending band at 3, one band buffer and a new row in band 7, the limit is 4: band 3
    // is emitted and the gap of 3 covers bands 4 to 6.
    const std::int64_t limit = std::min(newBand, HeldBandsEnd(context));
    if (const std::int16_t result = EmitPendingBands(context, limit); result != OUTPUT_OK) return result;
    const std::int64_t gap = newBand - limit;
    if (gap > 0) return WriteSkip(context, gap);
    return OUTPUT_OK;
}

}  // namespace inkband
