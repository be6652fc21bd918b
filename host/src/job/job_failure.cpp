#include "inkband/job_failure.h"

namespace inkband::host {

const char* JobStateReason(FailureKind kind) {
    switch (kind) {
    case FailureKind::Document: return "document-format-error";
    case FailureKind::Mode:
    case FailureKind::Memory: return "document-unprintable-error";
    case FailureKind::Output: break;
    }
    return "aborted-by-system";
}

}  // namespace inkband::host
