// The command stream written to the filter's standard output, where CUPS
// hands it to the backend.
#pragma once

#include <cstdio>

#include "inkband/host.h"

namespace inkband::cupsfilter {

class StreamOutput {
public:
    explicit StreamOutput(std::FILE* file) : file_(file) {}

    // Writes every segment as it comes; throws host::HostError (kExitIo)
    // when the output takes fewer bytes.
    host::ByteSink Sink();

    // Hands what is buffered to the backend, so that each page leaves as
    // soon as it is ended. Throws as Sink's writer does.
    void Flush();

private:
    std::FILE* file_;
};

}  // namespace inkband::cupsfilter
