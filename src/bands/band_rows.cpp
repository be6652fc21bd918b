/*
 * Appends coded and empty rows to raster blocks, moving the node's cursor and the block's length
 * together. AppendRow handles a row within the pending band, first filling the slots skipped since
 * the last row.
 */
#include "bands/band_rows.h"

#include <cstring>

#include "commands/raster_block.h"
#include "raster/run_length.h"

namespace inkband {

bool EncodeLine(const LineKernels& kernels, const LineExtent& extent, BufferNode& node, const std::uint8_t* data,
                std::int32_t reservedRows) {
    // Past the cursor the node's storage is free; the coder may spill into it.
    const std::int32_t written =
        CodeLine(kernels, node.cursor, node.base + node.capacity, data, extent.first, extent.last, extent.blank);
    // Checked before the cursor moves, so a rejected line is left as scratch bytes. Each reserved
    // row counts as one byte, its end-of-line code.
    if (RasterBlockLength(node) + written + reservedRows > kMaxRasterPayload) return false;
    node.cursor += written;
    AddToRasterBlockLength(node, written);
    return true;
}

void AppendEmptyRows(BufferNode& node, std::int32_t rows) {
    if (rows <= 0) return;
    std::memset(node.cursor, kEndOfLine, static_cast<std::size_t>(rows));
    node.cursor += rows;
    AddToRasterBlockLength(node, rows);
}

bool AppendRow(OutputContext& context) {
    for (int p = 0; p < context.outPlaneCount; ++p) {
        PlaneState& plane = context.planes[p];
        BufferNode& node = plane.chain;  // one band buffer per plane
        // From pending slot 2 to current slot 5, slots 3 and 4 were skipped, giving 2.
        const std::int32_t skipped = plane.current.bandSlot - 1 - plane.pending.bandSlot;
        if (skipped > 0) {
            if (RasterBlockLength(node) + skipped > kMaxRasterPayload) return false;
            AppendEmptyRows(node, skipped);
            // Records the padding, so the same slots are not filled twice.
            plane.pending.bandSlot = static_cast<std::int16_t>(plane.current.bandSlot - 1);
        }
        const std::int32_t rowsAfter = context.bandLines - 1 - plane.current.bandSlot;
        if (!EncodeLine(*context.kernels, plane.current, node, context.workLines[p].data, rowsAfter)) return false;
    }
    return true;
}

}  // namespace inkband
