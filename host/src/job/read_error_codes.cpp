/*
 * Turns the kind of a read failure into an exit code, one fixed code per case.
 */
#include "inkband/read_error_codes.h"

namespace inkband::host {

ExitCode ExitCodeFor(ReadError::Kind kind) {
    using Kind = ReadError::Kind;
    switch (kind) {
    case Kind::CannotOpen: return kExitIo;
    case Kind::NotSupported: return kExitUnsupported;
    case Kind::Corrupt: return kExitBadImage;
    case Kind::Truncated: return kExitTruncated;
    case Kind::Empty: return kExitEmpty;
    case Kind::PasswordProtected: return kExitPasswordProtected;
    case Kind::TooLarge: return kExitTooLarge;
    }
    // Reached only by a value that matches no case, which then counts as Corrupt.
    return kExitBadImage;
}

}  // namespace inkband::host
