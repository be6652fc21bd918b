#include "commands/raster_block.h"

#include <cstring>

namespace inkband {

namespace {
constexpr std::uint8_t kEmptyRasterBlock[kRasterHeaderBytes] = {0x1B, 0x28, 0x46, 0x00, 0x00};
constexpr std::uint8_t kEndOfLine = 0x80;
}  // namespace

void WriteEmptyRasterBlock(BufferNode& node) {
    std::memcpy(node.mark, kEmptyRasterBlock, kRasterHeaderBytes);
    node.cursor = node.mark + kRasterHeaderBytes;
}

void ResetRasterBlock(BufferNode& node) {
    SetRasterBlockLength(node, 0);
    node.cursor = node.mark + kRasterHeaderBytes;
}

void AppendEmptyRows(BufferNode& node, std::int32_t rows) {
    if (rows <= 0) return;
    std::memset(node.cursor, kEndOfLine, static_cast<std::size_t>(rows));
    node.cursor += rows;
    AddToRasterBlockLength(node, rows);
}

void SyncRasterBlockLength(BufferNode& node) {
    if (node.base == nullptr) return;
    const std::int32_t content = static_cast<std::int32_t>(node.cursor - node.mark);
    if (content >= kRasterHeaderBytes) SetRasterBlockLength(node, content - kRasterHeaderBytes);
}

}  // namespace inkband
