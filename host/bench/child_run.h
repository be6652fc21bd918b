// Runs a program as a child and measures it as the kernel accounts it.
#pragma once

#include <string>
#include <vector>

namespace inkband::host::bench {

struct ChildCost {
    double cpuSeconds = 0;   // user + system, of the child (getrusage via wait4)
    double wallSeconds = 0;
    double peakMegabytes = 0;  // ru_maxrss: the child's peak resident set
};

// Runs `argv` with standard output to `stdoutPath` (e.g. /dev/null); throws
// std::runtime_error when it cannot start or exits other than 0.
ChildCost RunChild(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null");

}  // namespace inkband::host::bench
