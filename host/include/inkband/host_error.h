// The one exception type of the host library. Its kind doubles as the exit
// code of the command-line tool, so that a program can hand it on as it is
// and a printer application can tell a bad image from a refusing module.
#pragma once

#include <stdexcept>
#include <string>

namespace inkband::host {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,      // anything unforeseen, and a job driven out of order
    kExitUsage = 2,        // bad command line
    kExitBadImage = 3,     // an image or document whose content is damaged (contradicts its own format)
    kExitBadMode = 4,      // a mode without layout, an unknown preset, a mode that does not fit a stream
    kExitModuleError = 5,  // the module answered a call with a non-zero result
    kExitTooWide = 6,      // a page too wide for the mode or for the job
    kExitBadStream = 7,    // a malformed command stream
    kExitIo = 8,           // a file that cannot be opened, read or written (an input that is missing, too)
    // The other kinds of bad input, each with its own code so that a caller
    // can tell the user what to do about the file without reading messages.
    kExitUnsupported = 9,         // not a format the host reads, or a variant of one it does not decode
    kExitTruncated = 10,          // the file ends before the data it declares
    kExitEmpty = 11,              // an empty file, a document without pages, an image without pixels
    kExitPasswordProtected = 12,  // a document that needs a password to be opened
    kExitTooLarge = 13,           // declared dimensions beyond the readers' limits, refused before allocating
};

class HostError : public std::runtime_error {
public:
    HostError(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace inkband::host
