// Why a job failed, in the kinds every front end reports: the tool as its
// exit code, a printer application as an IPP job-state reason.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "inkband/host_error.h"

namespace inkband::host {

// The job-state-reasons keywords jobs end with (RFC 8011 and PWG 5100.7).
namespace job_reason {
inline constexpr const char* kDocumentFormatError = "document-format-error";          // damaged, cut or of no known kind
inline constexpr const char* kDocumentUnprintableError = "document-unprintable-error";  // readable, but not printable here
inline constexpr const char* kDocumentPasswordError = "document-password-error";        // locked
inline constexpr const char* kDocumentAccessError = "document-access-error";            // not readable at all
inline constexpr const char* kAbortedBySystem = "aborted-by-system";                    // the printer's own fault
}  // namespace job_reason

enum class FailureKind {
    Document,  // the document's data: corrupt, truncated, of a kind not printed, pages it does not have
    Mode,      // the mode selects no layout, or the page is too wide for it
    Output,    // the module refused a call, or the output could not be written
    Memory,    // a page needs more memory than the job may have, or than came free in time
};

// The job_reason keyword a failure of this kind ends a job with, unless it
// knows better (a reader's fault: inkband/read_error_codes.h): a format
// error, an unprintable document or the system's own fault.
const char* JobStateReason(FailureKind kind);

struct JobFailure {
    JobFailure() = default;
    JobFailure(FailureKind failureKind, std::string text, ExitCode code = kExitFailure, const char* keyword = nullptr)
        : kind(failureKind), message(std::move(text)), exitCode(code),
          reason(keyword != nullptr ? keyword : JobStateReason(failureKind)) {}

    FailureKind kind = FailureKind::Document;
    std::string message;
    ExitCode exitCode = kExitFailure;  // the tool's exit code for it (inkband/host_error.h)
    const char* reason = job_reason::kAbortedBySystem;  // a job_reason keyword
};

// Thrown by a ByteSink whose output (a file, a device) could not be written:
// the job ends with FailureKind::Output and the message.
class OutputWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace inkband::host
