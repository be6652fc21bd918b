// What a reader's fault (inkband/readers/read_error.h) means to each front
// end, decided once: the exit code `inkband` ends with, and the IPP
// job-state-reasons keyword a print server ends the job with. A user who
// sends the same broken file to the tool and to the printer learns the same
// thing from both.
//
// Header only, so that the host library needs the readers only where a front
// end links them too.
#pragma once

#include "inkband/host_error.h"
#include "inkband/job_failure.h"
#include "inkband/readers/read_error.h"

namespace inkband::host {

struct ReadFaultMeaning {
    ExitCode exitCode;
    const char* jobReason;  // a job_reason keyword
};

// The one table. A file of no known format is a format error to a printer
// (it was sent as something it is not); a page too large for the readers'
// limits is a document that exists and cannot be printed.
constexpr ReadFaultMeaning MeaningOf(ReadError::Kind kind) {
    using Kind = ReadError::Kind;
    switch (kind) {
        case Kind::CannotOpen: return {kExitIo, job_reason::kDocumentAccessError};
        case Kind::NotSupported: return {kExitUnsupported, job_reason::kDocumentFormatError};
        case Kind::Corrupt: return {kExitBadImage, job_reason::kDocumentFormatError};
        case Kind::Truncated: return {kExitTruncated, job_reason::kDocumentFormatError};
        case Kind::Empty: return {kExitEmpty, job_reason::kDocumentFormatError};
        case Kind::PasswordProtected: return {kExitPasswordProtected, job_reason::kDocumentPasswordError};
        case Kind::TooLarge: return {kExitTooLarge, job_reason::kDocumentUnprintableError};
    }
    return {kExitBadImage, job_reason::kDocumentFormatError};
}

constexpr ExitCode ExitCodeFor(ReadError::Kind kind) { return MeaningOf(kind).exitCode; }
constexpr const char* JobReasonFor(ReadError::Kind kind) { return MeaningOf(kind).jobReason; }

// The same table read the other way, for a fault that reached its front end
// as a HostError: the reason of the reader's fault with that exit code, or
// `otherwise` for a code no reader's fault has.
constexpr const char* JobReasonForExitCode(ExitCode code, const char* otherwise) {
    using Kind = ReadError::Kind;
    for (Kind kind : {Kind::CannotOpen, Kind::NotSupported, Kind::Corrupt, Kind::Truncated, Kind::Empty,
                      Kind::PasswordProtected, Kind::TooLarge}) {
        if (MeaningOf(kind).exitCode == code) return MeaningOf(kind).jobReason;
    }
    return otherwise;
}

}  // namespace inkband::host
