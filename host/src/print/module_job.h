// The module's job behind the exports: each step of the call order, with the
// lists it hands back written out, and any refusal turned into an error that
// names the call.
#pragma once

#include <cstddef>
#include <string>

#include "inkband/host.h"
#include "output_api.h"
#include "print/setup_block.h"

namespace inkband::host {

class ModuleJob {
public:
    // OutputOpen. Throws HostError (kExitModuleError) when it fails.
    ModuleJob();
    // Closes the job whatever call it is in.
    ~ModuleJob();
    ModuleJob(const ModuleJob&) = delete;
    ModuleJob& operator=(const ModuleJob&) = delete;

    // Each step below throws HostError (kExitModuleError) naming the call,
    // `where` it was made ("row 3 of page 1") and the result, when the
    // module answers with anything but success.

    // OutputInitTwo, once per job.
    void SetUpJob(const SetupBlock& setup);
    // OutputInitPart; `page` is "page N".
    void SetUpPage(const SetupBlock& setup, const std::string& page);
    // OutputProduceTwo, the list written to `sink`, OutputComplete. Returns
    // the bytes written.
    std::size_t SendRow(RasterLine& line, const std::string& where, const ByteSink& sink);
    // OutputFlush, the list written to `sink`, OutputComplete. Returns the
    // bytes written.
    std::size_t EndPage(const std::string& page, const ByteSink& sink);
    // OutputClose; a second close does nothing.
    void Close();

private:
    OutputContext* handle_ = nullptr;
};

}  // namespace inkband::host
