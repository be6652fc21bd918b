// The segment list handed back by every producing call, and the frame those
// calls run in.
#pragma once

#include "context/output_context.h"

namespace inkband {

// Adds the node's whole content as the next entry of the job's list.
// OUTPUT_BAD_ARGUMENT when the segment array is full: the call needs more
// segments than a list carries, and nothing is added.
[[nodiscard]] std::int16_t AppendSegment(OutputContext& context, const BufferNode& node);

// Whether the list has room for one more segment.
bool HasFreeSegment(const OutputContext& context);

// Empties every command node at the end of a call's life (OutputComplete).
// Appended nodes are kept for the job (OutputClose frees the whole chain): a
// call needs a node per command, and reusing them keeps rows from allocating.
void ClearCommandChain(OutputContext& context);

// Start of a producing call, before its call-order check: the list's entry
// block is the context's segment array, the command chain is back at its
// saved content.
void BeginProducingCall(OutputContext& context);

}  // namespace inkband
