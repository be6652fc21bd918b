/*
 * Maps each kind of read fault to the exit code that Reporting puts into the HostError it throws.
 */
#include "app/reported_errors.h"

namespace inkband::cli {

host::ExitCode ExitCodeFor(host::ReadError::Kind kind) {
    using Kind = host::ReadError::Kind;
    // Without a default case, compilers that warn about unhandled enumerators can point out a
    // newly added kind.
    switch (kind) {
        case Kind::CannotOpen: return host::kExitIo;
        case Kind::NotSupported: return host::kExitUnsupported;
        case Kind::Corrupt: return host::kExitBadImage;
        case Kind::Truncated: return host::kExitTruncated;
        case Kind::Empty: return host::kExitEmpty;
        case Kind::PasswordProtected: return host::kExitPasswordProtected;
        case Kind::TooLarge: return host::kExitTooLarge;
    }
    // Reached just by a value that matches no case above.
    return host::kExitBadImage;
}

}  // namespace inkband::cli
