/*
 * Expands one run-length line code into row bytes, run by run, until the end code 80, a truncated
 * run or the end of the input. For example, 02 41 42 43 FE 00 80 gives 41 42 43 00 00 00 with 7
 * bytes consumed.
 */
#include "inkband/decode/line_code_decoder.h"

#include <string>

namespace inkband::decode {

namespace {

Fault MakeFault(std::size_t offset, FaultKind kind, std::string message) {
    return Fault{offset, kind, std::move(message)};
}

}  // namespace

LineCodeResult DecodeLineCode(std::span<const std::uint8_t> input) {
    LineCodeResult result;
    std::size_t position = 0;
    while (position < input.size()) {
        const std::uint8_t control = input[position];
        // An 80 as the very first byte gives an empty row with 1 byte consumed, which callers read
        // as a row without ink.
        if (control == kEndOfLine) {
            result.consumed = position + 1;
            return result;
        }
        // Bytes left after the control byte; the loop condition keeps this subtraction from
        // wrapping.
        const std::size_t available = input.size() - position - 1;
        if (control < kEndOfLine) {
            const std::size_t count = std::size_t{control} + 1;
            if (available < count) {
                result.fault = MakeFault(position, FaultKind::TruncatedRun,
                                         "literal of " + std::to_string(count) +
                                             " bytes has only " + std::to_string(available));
                return result;
            }
            const auto literal = input.subspan(position + 1, count);
            result.bytes.insert(result.bytes.end(), literal.begin(), literal.end());
            position += 1 + count;
        } else {
            if (available < 1) {
                result.fault =
                    MakeFault(position, FaultKind::TruncatedRun, "repeat run without its byte");
                return result;
            }
            // Control 81 repeats the byte 128 times and FF twice; 80 would give 129 but was
            // handled above.
            const std::size_t count = 257 - std::size_t{control};
            result.bytes.insert(result.bytes.end(), count, input[position + 1]);
            position += 2;
        }
        result.consumed = position;
    }
    result.fault = MakeFault(input.size(), FaultKind::MissingEndCode,
                             "input ended before the end-of-line code 80");
    return result;
}

}  // namespace inkband::decode
