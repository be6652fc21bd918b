/*
 * Passes the command stream to a C file and turns a short write or failed flush into a HostError
 * carrying errno's text.
 */
#include "filter/stream_output.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "inkband/host_error.h"

namespace inkband::cupsfilter {
namespace {

[[noreturn]] void ThrowWriteError() {
    throw host::HostError(host::kExitIo, std::string("cannot write the command stream: ") + std::strerror(errno));
}

}  // namespace

host::ByteSink StreamOutput::Sink() {
    // Captures the file pointer, not `this`, so the sink does not depend on the StreamOutput's
    // lifetime.
    return [file = file_](const std::uint8_t* data, std::size_t length) {
        if (std::fwrite(data, 1, length, file) != length) ThrowWriteError();
    };
}

void StreamOutput::Flush() {
    if (std::fflush(file_) != 0) ThrowWriteError();
}

}  // namespace inkband::cupsfilter
