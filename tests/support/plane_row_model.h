// What the printer must rebuild from a host's plane line, worked out pixel by
// pixel and independently of the module's own code, for checking decoded
// streams. Every result is the plane row from byte 0 to its last non-zero
// byte; an empty row is a row without ink.
#pragma once

#include <array>
#include <cstdint>

#include "support/job_driver.h"

namespace inkband::testing {

// A host's plane line as it is handed in: null data or bytes, and the range.
struct HostLine {
    bool null = true;
    Bytes data;
    std::int16_t right = 0;
    std::int16_t left = 0;
    std::int16_t trim = 0;
};

// An unpacked plane of an ordinary layout at 1, 2 or 4 bits per pixel: the
// bytes holding the range's pixels go out as given (partial edge bytes
// included), the bytes before them as zero.
Bytes ExpectedOrdinaryRow(const HostLine& line, int bitsPerPixel);

// A 2-bit three-level plane: its pixels from pixel 0, with the bytes before
// the one holding `left` as zero, packed five to a byte in base 3; a group
// holding the level 3 packs to 0.
Bytes ExpectedThreeLevelRow(const HostLine& line);

// The two output planes that input plane `inputPlane` (0 to 4) of layout 7 or
// 10 feeds: output planes inputPlane and inputPlane + 5.
std::array<Bytes, 2> ExpectedSplitRows(int layoutCode, int inputPlane, const HostLine& line);

}  // namespace inkband::testing
