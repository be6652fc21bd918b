// The host readers' and the page layout's errors as the tool reports them:
// every kind of file the readers refuse has its own exit code, so that a
// caller can tell a cut-off download from a locked document without reading
// the message.
#pragma once

#include "inkband/host_error.h"
#include "inkband/read_error_codes.h"
#include "inkband/readers/read_error.h"
#include "layout/layout_error.h"

namespace inkband::cli {

// Runs `work`; a ReadError leaves it as a HostError of its kind's exit code
// (inkband/read_error_codes.h, the table the printer app's reasons come from)
// with the reader's message (which names the file), a LayoutError (a paper,
// margin or fitting the layout cannot use) as a usage error.
template <typename Work>
auto Reporting(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const host::ReadError& error) {
        throw host::HostError(host::ExitCodeFor(error.kind()), error.what());
    } catch (const host::LayoutError& error) {
        throw host::HostError(host::kExitUsage, error.what());
    }
}

}  // namespace inkband::cli
