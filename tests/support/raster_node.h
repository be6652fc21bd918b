// A band buffer node for tests of the line coder: test-owned storage holding
// the empty raster block 1B 28 46 00 00, cursor after it. The free storage is
// filled with a marker byte so that writes past the cursor can be told apart.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/raster_block.h"
#include "context/output_context.h"

namespace inkband::testing {

// The payload of the raster block open in a node: what follows its envelope.
inline std::vector<std::uint8_t> PayloadOf(const BufferNode& node) {
    return {node.base + kRasterHeaderBytes, node.cursor};
}

class RasterNode {
public:
    static constexpr std::uint8_t kUnwritten = 0xCD;

    explicit RasterNode(std::int32_t capacity = 4096) : storage_(static_cast<std::size_t>(capacity), kUnwritten) {
        node.base = storage_.data();
        node.base = storage_.data();
        node.capacity = capacity;
        WriteEmptyRasterBlock(node);
    }
    RasterNode(const RasterNode&) = delete;
    RasterNode& operator=(const RasterNode&) = delete;

    // The block length field, as the printer reads it.
    std::int32_t Length() const { return RasterBlockLength(node); }

    std::vector<std::uint8_t> Payload() const { return PayloadOf(node); }

    // Pretends `bytes` of payload are already there: cursor and length agree.
    void FillPayload(std::int32_t bytes) {
        node.cursor = node.base + kRasterHeaderBytes + bytes;
        SetRasterBlockLength(node, bytes);
    }

    // Every byte of the storage, written or not.
    const std::vector<std::uint8_t>& Storage() const { return storage_; }

    BufferNode node{};

private:
    std::vector<std::uint8_t> storage_;
};

}  // namespace inkband::testing
