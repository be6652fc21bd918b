/*
 * Writes, empties and resynchronises the raster envelope at the start of a buffer, keeping its
 * length field in step with the cursor.
 */
#include "commands/raster_block.h"

#include <cstring>

namespace inkband {

namespace {
constexpr std::uint8_t kEmptyRasterBlock[kRasterHeaderBytes] = {0x1B, 0x28, 0x46, 0x00, 0x00};
}  // namespace

void WriteEmptyRasterBlock(BufferNode& node) {
    std::memcpy(node.base, kEmptyRasterBlock, kRasterHeaderBytes);
    node.cursor = node.base + kRasterHeaderBytes;
}

void ResetRasterBlock(BufferNode& node) {
    SetRasterBlockLength(node, 0);
    node.cursor = node.base + kRasterHeaderBytes;
}

void SyncRasterBlockLength(BufferNode& node) {
    if (node.base == nullptr) return;
    const std::int32_t content = static_cast<std::int32_t>(node.cursor - node.base);
    // With 105 bytes of content the field becomes 100; content shorter than the header is left
    // alone.
    if (content >= kRasterHeaderBytes) SetRasterBlockLength(node, content - kRasterHeaderBytes);
}

}  // namespace inkband
