/*
 * Runs one job of the output API through a handle that is opened in the constructor and closed in
 * the destructor. Rows and page ends take the same path: a call hands back a list, Send passes its
 * entries to the sink, and OutputComplete follows. A refused step throws, which ends the path at
 * that call.
 */
#include "print/module_job.h"

#include "inkband/host_error.h"
#include "print/result_codes.h"

namespace inkband::host {
namespace {

[[noreturn]] void Refused(const char* call, const std::string& where, int result) {
    throw HostError(kExitModuleError, std::string("the module refused ") + call + (where.empty() ? "" : " for " + where) +
                                          ": " + DescribeResult(result));
}

void Check(const char* call, const std::string& where, int result) {
    if (result != OUTPUT_OK) Refused(call, where, result);
}

// Keeps the list's order; a count of 0 writes nothing and returns 0.
std::size_t Send(const OutputList* list, const ByteSink& sink) {
    std::size_t bytes = 0;
    for (int i = 0; i < list->count; ++i) {
        sink(list->entries[i].data, list->entries[i].length);
        bytes += list->entries[i].length;
    }
    return bytes;
}

}  // namespace

ModuleJob::ModuleJob() {
    const std::int32_t opened = OutputOpen(&handle_);
    // Opening has its own success value, so Check, which compares with OUTPUT_OK, does not serve
    // here.
    if (opened != OUTPUT_OPEN_OK) Refused("OutputOpen", "", opened);
}

ModuleJob::~ModuleJob() { Close(); }

// Throws nothing itself, as the destructor also runs it while a refusal unwinds.
void ModuleJob::Close() { OutputClose(&handle_); }

void ModuleJob::SetUpJob(const SetupBlock& setup) {
    Check("OutputInitTwo", "", OutputInitTwo(&handle_, setup.data(), OUTPUT_SETUP_SIZE));
}

void ModuleJob::SetUpPage(const SetupBlock& setup, const std::string& page) {
    Check("OutputInitPart", page, OutputInitPart(&handle_, setup.data()));
}

std::size_t ModuleJob::SendRow(RasterLine& line, const std::string& where, const ByteSink& sink) {
    OutputList* list = nullptr;
    Check("OutputProduceTwo", where, OutputProduceTwo(&handle_, &line, &list));
    // If the sink throws, OutputComplete is not called.
    const std::size_t bytes = Send(list, sink);
    Check("OutputComplete", where, OutputComplete(&handle_));
    return bytes;
}

std::size_t ModuleJob::EndPage(const std::string& page, const ByteSink& sink) {
    OutputList* list = nullptr;
    Check("OutputFlush", page, OutputFlush(&handle_, &list));
    const std::size_t bytes = Send(list, sink);
    // The longer label tells a refusal here from one of OutputFlush.
    Check("OutputComplete", "the end of " + page, OutputComplete(&handle_));
    return bytes;
}

}  // namespace inkband::host
