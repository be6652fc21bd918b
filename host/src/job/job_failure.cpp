/*
 * Maps a failure's kind to the job state reason reported for it, with aborted-by-system for output
 * failures and unlisted values.
 */
#include "inkband/job_failure.h"

namespace inkband::host {

const char* JobStateReason(FailureKind kind) {
    switch (kind) {
    case FailureKind::Document: return job_reason::kDocumentFormatError;
    case FailureKind::Mode:
    case FailureKind::Memory: return job_reason::kDocumentUnprintableError;
    case FailureKind::Output: break;
    }
    return job_reason::kAbortedBySystem;
}

}  // namespace inkband::host
