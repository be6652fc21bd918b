/*
 * Builds the text of a ReadError as path, colon and reason, while keeping kind, path and reason as
 * separate members too.
 */
#include "inkband/readers/read_error.h"

namespace inkband::host {

ReadError::ReadError(Kind kind, const std::string& path, const std::string& reason)
    : std::runtime_error(path + ": " + reason), kind_(kind), path_(path), reason_(reason) {}

const char* KindName(ReadError::Kind kind) {
    switch (kind) {
        case ReadError::Kind::CannotOpen: return "cannot open";
        case ReadError::Kind::NotSupported: return "not supported";
        case ReadError::Kind::Corrupt: return "corrupt";
        case ReadError::Kind::Truncated: return "truncated";
        case ReadError::Kind::Empty: return "empty";
        case ReadError::Kind::PasswordProtected: return "password protected";
        case ReadError::Kind::TooLarge: return "too large";
    }
    // No case above is a default, so this is reached only by a value outside the kinds listed.
    return "unknown";
}

}  // namespace inkband::host
