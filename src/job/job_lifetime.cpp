/*
 * Builds a job context and takes it down again. OpenJob relies on zeroed memory: whatever was not
 * reached is still null, so CloseJob can also clean up a half-built context.
 */
#include "job/job_lifetime.h"

#include "bands/band_recycling.h"
#include "buffers/buffer_chain.h"
#include "context/call_order.h"
#include "platform/allocation.h"
#include "raster/line_kernels.h"

namespace inkband {
namespace {

constexpr std::int32_t kSegmentArrayBytes = kSegmentCapacity * static_cast<std::int32_t>(sizeof(OutputSegment));
static_assert(kSegmentArrayBytes == 1728, "the segment array holds 108 entries of 16 bytes");

}  // namespace

OutputContext* OpenJob() {
    auto* context = static_cast<OutputContext*>(AllocateZeroed(sizeof(OutputContext)));
    if (context == nullptr) return nullptr;
    context->outputList = static_cast<OutputList*>(AllocateZeroed(sizeof(OutputList)));
    context->segments = static_cast<OutputSegment*>(AllocateZeroed(kSegmentArrayBytes));
    // The command node is set up only when both earlier blocks exist.
    const bool commandStorage = context->outputList != nullptr && context->segments != nullptr &&
                                InitialiseNode(context->commandChain, kCommandNodeBytes);
    if (commandStorage) context->callState = static_cast<CallState*>(AllocateZeroed(sizeof(CallState)));
    // The call state is allocated last and only after the rest succeeded, so this one test catches
    // a failure of any earlier step too.
    if (context->callState == nullptr) {
        CloseJob(context);
        return nullptr;
    }
    context->callState->state = kStateOpened;
    context->callState->variant = kOrdinaryTable;
    // The kernels are borrowed, not owned: CloseJob does not release them.
    context->kernels = &KernelsFor(FastestVectorPath());
    return context;
}

// Needs a non-null context. The context goes last, because the pointers to all the other blocks
// are stored in it.
void CloseJob(OutputContext*& context) {
    Release(context->callState);
    ReleasePageBuffers(*context);
    FreeChain(context->commandChain);
    Release(context->segments);
    Release(context->outputList);
    Release(context);
}

}  // namespace inkband
