// Names for the module's result codes, for messages.
#pragma once

#include <cstdint>
#include <string>

namespace inkband::host {

// "OUTPUT_BAD_ARGUMENT" for -128; "unknown result" for a code the module does not define.
const char* ResultCodeName(int result);

// "OUTPUT_BAD_ARGUMENT (-128: no context, a bad argument, ...)"
std::string DescribeResult(int result);

}  // namespace inkband::host
