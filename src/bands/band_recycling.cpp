/*
 * Prepares the band buffers for the next row once output was handed over, and frees them at the
 * end of a page. The carry content moves into the chains, and the current line state becomes the
 * pending one.
 */
#include "bands/band_recycling.h"

#include <cstring>

#include "buffers/buffer_chain.h"
#include "commands/raster_block.h"
#include "platform/allocation.h"

namespace inkband {

void RecycleNewBand(OutputContext& context) {
    for (int i = 0; i < context.outPlaneCount; ++i) {
        BufferNode& band = context.planes[i].chain;
        BufferNode& carry = context.carry[i];
        carry.cursor = carry.base + carry.savedLength;
        const std::int32_t length = ContentLength(carry);
        std::memcpy(band.base, carry.base, static_cast<std::size_t>(length));
        band.cursor = band.base + length;
        // Emptied only after the copy, as the band takes its rows from here.
        ResetRasterBlock(carry);
        carry.savedLength = ContentLength(carry);
    }
    KeepCurrentRows(context);
}

void KeepCurrentRows(OutputContext& context) {
    for (int i = 0; i < context.outPlaneCount; ++i) context.planes[i].pending = context.planes[i].current;
}

void ReleasePageBuffers(OutputContext& context) {
    // Covers the maximum number of planes, not just those in use.
    for (int i = 0; i < OUTPUT_MAX_PLANES; ++i) {
        FreeChain(context.planes[i].chain);
        BufferNode& carry = context.carry[i];
        Release(carry.base);
        carry.cursor = nullptr;
        carry.capacity = 0;
        carry.savedLength = 0;
        Release(context.lineBuffers[i]);
    }
}

}  // namespace inkband
