// The raster block envelope 1B 28 46 lo hi that opens every band and carry
// buffer; its 16-bit length counts the payload written after it.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

constexpr std::int32_t kRasterHeaderBytes = 5;
constexpr std::int32_t kMaxRasterPayload = 0xFFFF;

inline std::int32_t RasterBlockLength(const BufferNode& node) {
    return node.base[3] | (node.base[4] << 8);
}

inline void SetRasterBlockLength(BufferNode& node, std::int32_t length) {
    node.base[3] = static_cast<std::uint8_t>(length & 0xFF);
    node.base[4] = static_cast<std::uint8_t>((length >> 8) & 0xFF);
}

inline void AddToRasterBlockLength(BufferNode& node, std::int32_t added) {
    SetRasterBlockLength(node, RasterBlockLength(node) + added);
}

// Writes the empty block 1B 28 46 00 00 at the node's base; cursor after it.
void WriteEmptyRasterBlock(BufferNode& node);

// Keeps the envelope, drops the payload: length 0, cursor at base + 5.
void ResetRasterBlock(BufferNode& node);

// After a rewind the cursor is back at the saved content; makes the length
// field agree with it again.
void SyncRasterBlockLength(BufferNode& node);

}  // namespace inkband
