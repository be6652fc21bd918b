/*
 * Keeps linked byte buffers whose content runs from `base` to `cursor`, with `savedLength` as the
 * point a rewind returns to. Producing calls rewind, write into empty nodes and then record the
 * new lengths, so content from an abandoned call disappears at the next rewind. The head record
 * belongs to the caller; appended records belong to the chain.
 */
#include "buffers/buffer_chain.h"

#include "platform/allocation.h"

namespace inkband {

BufferNode* AppendNode(BufferNode& node, std::int32_t size) {
    auto* added = static_cast<BufferNode*>(AllocateZeroed(sizeof(BufferNode)));
    // Linked before its storage is requested, so FreeChain still finds the record if that request
    // fails. `node` must be the tail, or its old successors would be lost.
    node.ownedNext = added;
    if (added == nullptr) return nullptr;
    if (!InitialiseNode(*added, size)) return nullptr;
    return added;
}

bool InitialiseNode(BufferNode& node, std::int32_t capacity) {
    std::uint8_t* storage =
        capacity > 0 ? static_cast<std::uint8_t*>(AllocateZeroed(static_cast<std::size_t>(capacity)))
                     : nullptr;
    node.savedLength = 0;
    node.cursor = storage;
    node.base = storage;
    node.capacity = storage != nullptr ? capacity : 0;
    return storage != nullptr;
}

void FreeChain(BufferNode& head) {
    Release(head.base);
    head.cursor = nullptr;
    BufferNode* node = head.ownedNext;
    while (node != nullptr) {
        BufferNode* following = node->ownedNext;
        Release(node->base);
        ReleaseBlock(node);
        node = following;
    }
    head.ownedNext = nullptr;
    head.savedLength = 0;
    head.capacity = 0;
}

BufferNode* FindFreeNode(BufferNode& head) {
    BufferNode* node = &head;
    for (;;) {
        // A node whose storage failed has a null base and is passed over, although it stays
        // linked.
        if (node->base != nullptr && node->cursor == node->base) return node;
        if (node->ownedNext == nullptr) return AppendNode(*node, kCommandNodeBytes);
        node = node->ownedNext;
    }
}

bool ReserveNodes(BufferNode& head, int count) {
    BufferNode* last = &head;
    int usable = 0;
    for (BufferNode* node = head.ownedNext; node != nullptr; node = node->ownedNext) {
        if (node->base != nullptr) ++usable;
        // Follows the tail even across nodes without storage, because appending overwrites
        // `ownedNext`.
        last = node;
    }
    for (; usable < count; ++usable) {
        last = AppendNode(*last, kCommandNodeBytes);
        if (last == nullptr) return false;
    }
    return true;
}

void RewindChain(BufferNode& head) {
    for (BufferNode* node = &head; node != nullptr; node = node->ownedNext) {
        node->cursor = node->base != nullptr ? node->base + node->savedLength : nullptr;
    }
}

void RecordSavedLengths(BufferNode& head) {
    for (BufferNode* node = &head; node != nullptr; node = node->ownedNext) {
        node->savedLength = ContentLength(*node);
    }
}

}  // namespace inkband
