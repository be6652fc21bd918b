/*
 * Reads the host's setup blocks and brings a job from its opened state to a page ready for rows.
 * SetUpJob keeps the quality, media and line width for the whole job; SetUpPage combines them with
 * the page's own ink modes to choose the layout, then sizes the buffers and resets the page state.
 * In an ordinary job both advance the call order only as their last step, so a failed call can be
 * repeated.
 */
#include "job/job_setup.h"

#include "bands/band_recycling.h"
#include "buffers/buffer_chain.h"
#include "commands/raster_block.h"
#include "context/call_order.h"
#include "mode/plane_depth.h"
#include "platform/allocation.h"
#include "raster/level_split.h"
#include "raster/run_length.h"

namespace inkband {

// Joins two bytes, low one first, so neither the block's alignment nor the processor's byte order
// matters. Bytes 0x2C 0x01 give 300, and 0xFF 0xFF give -1.
std::int16_t SetupField(const void* setup, int offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(setup);
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Quality and media come from the context, not from the block, so SetUpJob must store them before
// it calls this.
PrintMode PageMode(const OutputContext& context, const void* setup) {
    return {context.qualityCode, context.mediaCode, SetupField(setup, OUTPUT_SETUP_INK_MODE_A),
            SetupField(setup, OUTPUT_SETUP_INK_MODE_B), SetupField(setup, OUTPUT_SETUP_INK_MODE_C)};
}

std::int16_t BandLinesOf(const void* setup) {
    const std::int16_t resolution = SetupField(setup, OUTPUT_SETUP_RESOLUTION);
    // The variant flag is tested before 600, so a 600 block with the flag set gets 8 rows and not
    // 16.
    if (resolution == 300 || SetupField(setup, OUTPUT_SETUP_VARIANT_FLAG) == 1) return 8;
    if (resolution == 600) return 16;
    return 1;
}

// Shifts 3, 2 and 1 give 1, 2 and 4 bits per pixel, and a partly filled byte counts as whole. For
// 1001 pixels at shift 2 that is 2002 bits, so 251 bytes.
std::int32_t LineBytes(std::int16_t lineWidth, std::int16_t pixelShift) {
    return (static_cast<std::int32_t>(lineWidth) * (8 >> pixelShift) + 7) / 8;
}

std::int32_t BandBufferCapacity(std::int32_t lineBytes, std::int16_t bandLines) {
    const std::int32_t lineCode = WorstLineCodeBytes(lineBytes > 0 ? lineBytes : 0);
    // Beyond a 16-bit payload a band is refused, so one more line code on
    // top of the largest payload is all a buffer must ever take.
    std::int32_t band = bandLines * lineCode;
    if (band > kMaxRasterPayload) band = kMaxRasterPayload;
    const std::int32_t needed = kRasterHeaderBytes + band + lineCode;
    // Narrow lines still get kBandBufferBytes; the computed size counts only when it is larger.
    return needed > kBandBufferBytes ? needed : kBandBufferBytes;
}

std::int16_t SetUpJob(OutputContext& context, const void* setup, std::uint16_t size) {
    CallState& callState = *context.callState;
    // Tested ahead of the table, so a second setup returns OUTPUT_REFUSED and not the table's
    // -256.
    if (callState.state != kStateOpened) return OUTPUT_REFUSED;
    // The table has to be switched before CheckCall, which looks the state up in the table that
    // `variant` names.
    if (SetupField(setup, OUTPUT_SETUP_VARIANT_FLAG) == 1) {
        callState.variant = kVariantTable;
        callState.state = kVariantOpened;
    }
    std::int16_t result = CheckCall(&context.callState, kCallInitTwo);
    if (result != OUTPUT_OK) return result;
    if (size != OUTPUT_SETUP_SIZE) return OUTPUT_BAD_ARGUMENT;
    context.qualityCode = SetupField(setup, OUTPUT_SETUP_QUALITY_CODE);
    context.mediaCode = SetupField(setup, OUTPUT_SETUP_MEDIA_CODE);
    context.lineWidth = SetupField(setup, OUTPUT_SETUP_LINE_WIDTH);
    context.variantMode = SetupField(setup, OUTPUT_SETUP_VARIANT_FLAG) == 1;
    // Only tests that a layout exists. The code is not kept, because SetUpPage selects again with
    // the ink modes of its own block.
    if (SelectLayout(PageMode(context, setup)) == 0) return OUTPUT_BAD_ARGUMENT;
    AdvanceCall(&context.callState, kCallInitTwo);
    return OUTPUT_OK;
}

namespace {

// Gives a buffer fresh storage holding the empty raster block, saved.
bool PrepareRasterBuffer(BufferNode& node, std::int32_t capacity) {
    if (!InitialiseNode(node, capacity)) return false;
    node.ownedNext = nullptr;
    WriteEmptyRasterBlock(node);
    // Saved after the empty block is written, so a rewind goes back to that block and not to an
    // empty buffer.
    node.savedLength = ContentLength(node);
    return true;
}

std::int16_t OutputPlaneShift(const OutputContext& context, int plane) {
    // A split layout's output planes have depths of their own. Otherwise output plane i takes the
    // shift of input plane i, so the shifts must be set before this is called.
    return IsSplitLayout(context.layoutCode) ? OutShiftTable[plane] : context.planes[plane].pixelShift;
}

void ResetExtents(PlaneState& plane) {
    // Band 0 is a real band, so the zeros alone would not show that no row is placed yet; kNoSlot
    // does.
    plane.pending = LineExtent{0, 0, kNoSlot, 0, kNoInk};
    plane.current = plane.pending;
}

}  // namespace

std::int16_t SetUpPage(OutputContext& context, const void* setup) {
    const std::int16_t result = CheckCall(&context.callState, kCallInitPart);
    if (result != OUTPUT_OK) return result;
    const PrintMode mode = PageMode(context, setup);
    context.layoutCode = SelectLayout(mode);
    const LayoutFacts& facts = FactsOfLayout(context.layoutCode);
    context.outPlaneCount = facts.outPlaneCount;
    context.inPlaneCount = facts.inPlaneCount;
    // A variant page gets no buffers and does not advance the call order. The job stays in state
    // 10, and rows, which that table admits only from state 11, remain refused.
    if (context.variantMode) {
        context.pendingSkip = 0;
        return OUTPUT_OK;
    }
    for (int i = 0; i < context.inPlaneCount; ++i) {
        PlaneState& plane = context.planes[i];
        plane.packThree = SelectPacking(mode, static_cast<std::int16_t>(i)) != 0;
        const std::int16_t shift = PixelShiftOfDepth(SelectDepth(mode, static_cast<std::int16_t>(i)));
        // Refused here, before the release below, so the buffers of the page before are still in
        // place. The sizes computed later also depend on these shifts.
        if (shift < 0) return OUTPUT_BAD_ARGUMENT;
        plane.pixelShift = shift;
    }

    // A page set up again after a failed attempt starts from nothing: the
    // blocks of that attempt are released, never reused half-made.
    ReleasePageBuffers(context);
    const std::int16_t bandLines = BandLinesOf(setup);
    for (int i = 0; i < context.outPlaneCount; ++i) {
        const std::int32_t bytes = LineBytes(context.lineWidth, OutputPlaneShift(context, i)) + 1;
        // A negative line width can bring the size down to zero or less: width -16 at shift 3
        // gives -1, plus 1 is 0, and no line buffer is allocated.
        if (bytes > 0) {
            context.lineBuffers[i] = static_cast<std::uint8_t*>(AllocateZeroed(static_cast<std::size_t>(bytes)));
            if (context.lineBuffers[i] == nullptr) return OUTPUT_NO_MEMORY;
        }
    }
    context.bandBufferCount = kOneBandBuffer;
    for (int i = 0; i < context.outPlaneCount; ++i) {
        PlaneState& plane = context.planes[i];
        const std::int32_t capacity = BandBufferCapacity(LineBytes(context.lineWidth, OutputPlaneShift(context, i)) + 1,
                                                         bandLines);
        if (!PrepareRasterBuffer(plane.chain, capacity)) return OUTPUT_NO_MEMORY;
        ResetExtents(plane);
        // As large as the band buffer, since the rows held here are the start of a band of the
        // same plane.
        if (!PrepareRasterBuffer(context.carry[i], capacity)) return OUTPUT_NO_MEMORY;
    }
    // Appended once for the job, so that rows do not allocate them. Best
    // effort: a node still missing is allocated by the call that needs it.
    static_cast<void>(ReserveNodes(context.commandChain, kReservedCommandNodes));
    // The page state is written only after the last allocation that can fail the call, and the
    // call order moves last, so an early return leaves the host free to set the page up again.
    context.bandLines = bandLines;
    context.lastAction = kActionNone;
    context.headerState = kHeaderPending;
    context.lastSelection = kSelectNone;
    context.variantMode = SetupField(setup, OUTPUT_SETUP_VARIANT_FLAG) == 1;
    context.pendingSkip = 0;
    context.nextRow = 0;
    AdvanceCall(&context.callState, kCallInitPart);
    return OUTPUT_OK;
}

}  // namespace inkband
