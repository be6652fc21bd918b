// Chains of byte buffers: what the module hands to the host lives in them.
// Bytes handed out stay untouched until the host's next OutputComplete: every
// producing call starts by rewinding to the saved lengths and ends by saving.
#pragma once

#include <cstdint>

#include "context/output_context.h"

namespace inkband {

// Appends a node with `size` zero-filled bytes after `node` (the chain's last).
// Null when an allocation fails; a record whose storage failed stays linked.
BufferNode* AppendNode(BufferNode& node, std::int32_t size);

// Releases the head's storage and every appended node; the head record stays.
void FreeChain(BufferNode& head);

// The first empty node of the chain, appending an 80-byte node when there is
// none. Null when that allocation fails.
BufferNode* FindFreeNode(BufferNode& head);

// Makes sure the chain holds at least `count` nodes with storage after the
// head, appending the missing ones. False when an allocation failed; what was
// appended stays.
bool ReserveNodes(BufferNode& head, int count);

// Restores every node to its saved content.
void RewindChain(BufferNode& head);

// Makes every node's present content the content that survives a rewind.
void RecordSavedLengths(BufferNode& head);

// Gives a single node fresh storage of `capacity` bytes, empty, unlinked.
// False when the allocation fails.
bool InitialiseNode(BufferNode& node, std::int32_t capacity);

inline std::int32_t ContentLength(const BufferNode& node) {
    return static_cast<std::int32_t>(node.cursor - node.base);
}

}  // namespace inkband
