// The command line driven in-process, as main() drives it.
#pragma once

#include <string>
#include <vector>

namespace inkband::cli::testing {

// Runs `inkband ARGUMENTS...` and returns its exit code.
int RunInkband(std::vector<std::string> arguments);

struct InkbandRun {
    int code = 0;
    std::string out;  // what it wrote to stdout
    std::string err;  // and to stderr
};

// As RunInkband, keeping what the command writes.
InkbandRun RunInkbandCapturing(std::vector<std::string> arguments);

}  // namespace inkband::cli::testing
