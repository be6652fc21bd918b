// The one error type of the readers: what went wrong, in which file.
#pragma once

#include <stdexcept>
#include <string>

namespace inkband::host {

class ReadError : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen,         // the file cannot be opened or read at all (missing, no permission)
        NotSupported,       // not a PDF, JPEG, PNG, TIFF or PNM, or a variant of one the readers do not decode
        Corrupt,            // the content contradicts its own format
        Truncated,          // the file ends before the data it declares
        Empty,              // an empty file, a document without pages, or an image without pixels
        PasswordProtected,  // a PDF that needs a password to be opened
        TooLarge,           // declared dimensions beyond the limits of size_limits.h
    };

    // The message reads "<path>: <reason>", so that it names the file and the
    // reason without the caller adding either.
    ReadError(Kind kind, const std::string& path, const std::string& reason);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The reason alone, without the path: for messages that reach people
    // who should not learn where the file lies (a server's spool folder).
    const std::string& reason() const { return reason_; }

private:
    Kind kind_;
    std::string path_;
    std::string reason_;
};

// A short lower-case name of the kind ("truncated", "password protected"),
// for logs and test messages.
const char* KindName(ReadError::Kind kind);

}  // namespace inkband::host
