/*
 * Turns a module result into text for error messages by joining two lookups, one for the
 * constant's name and one for a short explanation. Both return string literals, so the pointers
 * stay valid for the whole run.
 */
#include "print/result_codes.h"

#include "output_api.h"

namespace inkband::host {
namespace {

const char* Meaning(int result) {
    switch (result) {
        case OUTPUT_OK: return "success";
        case OUTPUT_REFUSED: return "refused by the call order";
        case OUTPUT_NO_MEMORY: return "an allocation failed";
        case OUTPUT_BAD_ARGUMENT:
            return "a bad argument, a mode without layout, or a row the module or the printer format cannot carry";
        case OUTPUT_OUT_OF_ORDER: return "the call is out of order";
        case OUTPUT_OPEN_FAILED: return "the job could not be opened";
        default: return "not a result the module defines";
    }
}

}  // namespace

const char* ResultCodeName(int result) {
    switch (result) {
        case OUTPUT_OK: return "OUTPUT_OK";
        case OUTPUT_REFUSED: return "OUTPUT_REFUSED";
        case OUTPUT_NO_MEMORY: return "OUTPUT_NO_MEMORY";
        case OUTPUT_BAD_ARGUMENT: return "OUTPUT_BAD_ARGUMENT";
        case OUTPUT_OUT_OF_ORDER: return "OUTPUT_OUT_OF_ORDER";
        case OUTPUT_OPEN_OK: return "OUTPUT_OPEN_OK";
        case OUTPUT_OPEN_FAILED: return "OUTPUT_OPEN_FAILED";
        // Unknown codes get a text as well, never null, so callers can build a string from the
        // result directly.
        default: return "unknown result";
    }
}

std::string DescribeResult(int result) {
    // The number is always printed, so that a code without a name can still be told apart in a
    // message.
    return std::string(ResultCodeName(result)) + " (" + std::to_string(result) + ": " + Meaning(result) + ")";
}

}  // namespace inkband::host
