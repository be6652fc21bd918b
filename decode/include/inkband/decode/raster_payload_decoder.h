// Decoding of a raster block's payload: one line code per row of the band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "inkband/decode/decode_fault.h"

namespace inkband::decode {

struct RasterPayloadResult {
    // One entry per band slot decoded so far; an empty entry is a row without ink.
    std::vector<std::vector<std::uint8_t>> rows;
    // Offsets are relative to the start of the payload span.
    std::optional<Fault> fault;

    bool ok() const { return !fault.has_value(); }
};

// Decodes exactly `rowsPerBand` line codes that must fill `payload` to its end.
RasterPayloadResult DecodeRasterPayload(std::span<const std::uint8_t> payload,
                                        std::size_t rowsPerBand);

}  // namespace inkband::decode
