#include "buffers/output_list.h"

#include "buffers/buffer_chain.h"
#include "platform/allocation.h"

namespace inkband {

bool HasFreeSegment(const OutputContext& context) {
    const std::int16_t count = context.outputList->count;
    return count >= 0 && count < kSegmentCapacity;
}

std::int16_t AppendSegment(OutputContext& context, const BufferNode& node) {
    if (!HasFreeSegment(context)) return OUTPUT_BAD_ARGUMENT;
    OutputList& list = *context.outputList;
    OutputSegment& entry = list.entryBlock[list.count];
    entry.data = node.base;
    entry.length = static_cast<std::uint16_t>(ContentLength(node));
    ++list.count;
    return OUTPUT_OK;
}

void ClearCommandChain(OutputContext& context) {
    // The appended nodes stay for the rest of the job, empty, so that later
    // calls find their command nodes without allocating.
    for (BufferNode* node = &context.commandChain; node != nullptr; node = node->ownedNext) {
        node->savedLength = 0;
        node->cursor = node->base;
    }
}

void BeginProducingCall(OutputContext& context) {
    RewindChain(context.commandChain);
    context.outputList->entryBlock = context.segments;
}

}  // namespace inkband
