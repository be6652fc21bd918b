// The ten exported functions. Each checks its arguments, then hands the work
// to the part of the module that owns it. None of them throws.
#include "output_api.h"

#include "bands/page_end.h"
#include "buffers/buffer_chain.h"
#include "buffers/output_list.h"
#include "interface/call_order.h"
#include "mode/page_setup.h"
#include "platform/allocation.h"
#include "raster/line_intake.h"

using inkband::Release;

namespace {

constexpr std::int32_t kSegmentArrayBytes = inkband::kSegmentCapacity * static_cast<std::int32_t>(sizeof(OutputSegment));
static_assert(kSegmentArrayBytes == 1728, "the segment array holds 108 entries of 16 bytes");

OutputContext* ContextOf(OutputContext** handle) { return handle != nullptr ? *handle : nullptr; }

void ReleaseContextBlocks(OutputContext*& context) {
    Release(context->callState);
    inkband::ReleasePageBuffers(*context);
    inkband::FreeChain(context->commandChain);
    Release(context->segments);
    Release(context->outputList);
    Release(context);
}

}  // namespace

extern "C" {

int32_t OutputOpen(OutputContext** handle) {
    if (handle == nullptr) return OUTPUT_OPEN_FAILED;
    *handle = nullptr;
    auto* context = static_cast<OutputContext*>(inkband::AllocateZeroed(sizeof(OutputContext)));
    if (context == nullptr) return OUTPUT_OPEN_FAILED;
    context->outputList = static_cast<OutputList*>(inkband::AllocateZeroed(sizeof(OutputList)));
    context->activeList = context->outputList;
    context->segments = static_cast<OutputSegment*>(inkband::AllocateZeroed(kSegmentArrayBytes));
    const bool commandStorage = context->outputList != nullptr && context->segments != nullptr &&
                                inkband::InitialiseNode(context->commandChain, inkband::kCommandNodeBytes);
    if (commandStorage) {
        context->callState = static_cast<CallState*>(inkband::AllocateZeroed(sizeof(CallState)));
    }
    if (context->callState == nullptr) {
        ReleaseContextBlocks(context);
        return OUTPUT_OPEN_FAILED;
    }
    context->callState->state = 1;
    context->callState->variant = 0;
    *handle = context;
    return OUTPUT_OPEN_OK;
}

int16_t OutputInit(void) { return OUTPUT_BAD_ARGUMENT; }

int16_t OutputInitTwo(OutputContext** handle, const void* setup, uint16_t size) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr || setup == nullptr) return OUTPUT_BAD_ARGUMENT;
    return inkband::SetUpJob(*context, setup, size);
}

int16_t OutputInitPart(OutputContext** handle, const void* setup) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr || setup == nullptr) return OUTPUT_BAD_ARGUMENT;
    return inkband::SetUpPage(*context, setup);
}

int16_t OutputProduce(OutputContext** handle) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr) return OUTPUT_BAD_ARGUMENT;
    const int16_t result = inkband::CheckCall(&context->callState, inkband::kCallProduce);
    if (result != OUTPUT_OK) return result;
    // Nothing was produced, so the OutputComplete that must follow has
    // nothing to recycle, whatever an earlier call left in lastAction.
    context->lastAction = inkband::kActionNone;
    inkband::AdvanceCall(&context->callState, inkband::kCallProduce);
    return OUTPUT_OK;
}

int16_t OutputProduceTwo(OutputContext** handle, RasterLine* line, OutputList** listOut) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr || line == nullptr || listOut == nullptr) return OUTPUT_BAD_ARGUMENT;
    return inkband::ProduceRow(*context, *line, listOut);
}

int16_t OutputComplete(OutputContext** handle) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr) return OUTPUT_BAD_ARGUMENT;
    return inkband::CompleteCall(*context);
}

int16_t OutputFlush(OutputContext** handle, OutputList** listOut) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr || listOut == nullptr) return OUTPUT_BAD_ARGUMENT;
    return inkband::FlushPage(*context, listOut);
}

int16_t OutputFormFeed(OutputContext** handle, OutputList** listOut, int32_t feedTo) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr || listOut == nullptr) return OUTPUT_BAD_ARGUMENT;
    return inkband::FeedForm(*context, listOut, feedTo);
}

void OutputClose(OutputContext** handle) {
    OutputContext* context = ContextOf(handle);
    if (context == nullptr) return;
    ReleaseContextBlocks(context);
    *handle = nullptr;
}

}  // extern "C"
