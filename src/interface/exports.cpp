// The ten exported functions. Each checks the arguments the host passes and
// hands the work to the job layer. None of them throws.
#include "output_api.h"

#include "job/job_lifetime.h"
#include "job/job_setup.h"
#include "job/page_end.h"
#include "job/row_call.h"

namespace {

// Folds a null handle variable and a variable that holds null into one null result, so each export
// needs a single test for both.
OutputContext* ContextOf(OutputContext** handle) { return handle != nullptr ? *handle : nullptr; }

}  // namespace

extern "C" {

int32_t OutputOpen(OutputContext** handle) {
    // Without a variable to store the job in, nothing is allocated, since nobody could release it.
    if (handle == nullptr) return OUTPUT_OPEN_FAILED;
    *handle = inkband::OpenJob();
    // The result is stored before it is tested, so a failed open leaves the variable null. An old
    // job in the variable is overwritten and not released; the host must close it first.
    return *handle != nullptr ? OUTPUT_OPEN_OK : OUTPUT_OPEN_FAILED;
}

int16_t OutputInit(void) { return OUTPUT_BAD_ARGUMENT; }

// The size is passed on unchecked; SetUpJob compares it after its call-order tests, so a repeated
// setup is refused as such whatever its size.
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
    return inkband::ProduceWithoutRow(*context);
}

// A null list variable is refused before the row goes down, so the row's pixels are still
// untouched then.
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
    // CloseJob nulls only the local copy of the pointer, so the host's variable has to be cleared
    // separately. That makes a second close find null and return.
    inkband::CloseJob(context);
    *handle = nullptr;
}

}  // extern "C"
