// Decoding of one run-length line code: literal runs (control 00..7F, then
// control + 1 bytes), repeat runs (control 81..FF, then one byte repeated
// 257 - control times) and the end-of-line code 80.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "inkband/decode/decode_fault.h"

namespace inkband::decode {

inline constexpr std::uint8_t kEndOfLine = 0x80;

struct LineCodeResult {
    // Row bytes from byte 0 on, exactly as coded; bytes past the end are zero.
    std::vector<std::uint8_t> bytes;
    // Input bytes taken, the end code included. On a fault: bytes taken by the
    // complete runs before it.
    std::size_t consumed = 0;
    // Offsets are relative to the start of the input span.
    std::optional<Fault> fault;

    bool ok() const { return !fault.has_value(); }
};

// Decodes the line code that starts at input[0]. Bytes after its end code are
// left alone, so a caller walks a payload by `consumed`.
LineCodeResult DecodeLineCode(std::span<const std::uint8_t> input);

}  // namespace inkband::decode
