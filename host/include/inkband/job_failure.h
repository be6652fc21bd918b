// Why a job failed, in the kinds every front end reports: the tool as its
// exit code, a printer application as an IPP job-state reason.
#pragma once

#include <stdexcept>
#include <string>

#include "inkband/host_error.h"

namespace inkband::host {

enum class FailureKind {
    Document,  // the document's data: corrupt, truncated, of a kind not printed, pages it does not have
    Mode,      // the mode selects no layout, or the page is too wide for it
    Output,    // the module refused a call, or the output could not be written
    Memory,    // a page needs more memory than the job may have, or than came free in time
};

struct JobFailure {
    FailureKind kind = FailureKind::Document;
    std::string message;
    ExitCode exitCode = kExitFailure;  // the tool's exit code for it (inkband/host_error.h)
};

// Thrown by a ByteSink whose output (a file, a device) could not be written:
// the job ends with FailureKind::Output and the message.
class OutputWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The IPP job-state reason keyword of a failure: "document-format-error",
// "document-unprintable-error" or "aborted-by-system".
const char* JobStateReason(FailureKind kind);

}  // namespace inkband::host
