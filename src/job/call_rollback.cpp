/*
 * Saves the context fields that a producing call may change and puts them back when the call
 * fails. Buffer bytes are not copied: RollBack cuts each buffer back to its saved length instead.
 * The row counter and the call state are not covered, so a change to those is not undone here.
 */
#include "job/call_rollback.h"

#include "buffers/buffer_chain.h"
#include "commands/raster_block.h"

namespace inkband {

void TakeSnapshot(const OutputContext& context, ProducingSnapshot& snapshot) {
    snapshot.listCount = context.outputList->count;
    snapshot.listEntries = context.outputList->entries;
    snapshot.headerState = context.headerState;
    snapshot.lastAction = context.lastAction;
    snapshot.lastSelection = context.lastSelection;
    snapshot.pendingSkip = context.pendingSkip;
    // RollBack reads the same range, so the output plane count must not change between the two
    // calls.
    for (int i = 0; i < context.outPlaneCount; ++i) {
        snapshot.pending[i] = context.planes[i].pending;
        snapshot.current[i] = context.planes[i].current;
        snapshot.carrySaved[i] = context.carry[i].savedLength;
    }
}

void RollBack(OutputContext& context, const ProducingSnapshot& snapshot) {
    RewindChain(context.commandChain);
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& band = context.planes[i].chain;
        RewindChain(band);
        // Comes after the rewind, so that the block's length field matches the content that is
        // left.
        SyncRasterBlockLength(band);
        BufferNode& carry = context.carry[i];
        // The carry's saved length may have moved during the call, so it is restored first and the
        // cursor is derived from it.
        carry.savedLength = snapshot.carrySaved[i];
        carry.cursor = carry.base != nullptr ? carry.base + carry.savedLength : nullptr;
        SyncRasterBlockLength(carry);
        context.planes[i].pending = snapshot.pending[i];
        context.planes[i].current = snapshot.current[i];
    }
    context.outputList->count = snapshot.listCount;
    context.outputList->entries = snapshot.listEntries;
    context.headerState = snapshot.headerState;
    context.lastAction = snapshot.lastAction;
    context.lastSelection = snapshot.lastSelection;
    context.pendingSkip = snapshot.pendingSkip;
}

}  // namespace inkband
