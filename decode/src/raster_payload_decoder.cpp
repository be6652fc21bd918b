/*
 * Splits a raster payload into rows by calling the line code decoder once per band slot, moving on
 * by the bytes each call consumed.
 */
#include "inkband/decode/raster_payload_decoder.h"

#include <string>

#include "inkband/decode/line_code_decoder.h"

namespace inkband::decode {

RasterPayloadResult DecodeRasterPayload(std::span<const std::uint8_t> payload,
                                        std::size_t rowsPerBand) {
    RasterPayloadResult result;
    std::size_t position = 0;
    while (result.rows.size() < rowsPerBand) {
        // Checked before decoding so that a payload ending cleanly between rows counts as too few
        // line codes, not as a missing end code: 80 80 for 3 rows faults at offset 2.
        if (position == payload.size()) {
            result.fault = Fault{position, FaultKind::TooFewLineCodes,
                                 std::to_string(result.rows.size()) + " line codes for " +
                                     std::to_string(rowsPerBand) + " rows"};
            return result;
        }
        LineCodeResult line = DecodeLineCode(payload.subspan(position));
        if (line.fault) {
            // The line decoder counts from the start of its subspan, so the row's start is added
            // to make the offset relative to the payload.
            line.fault->offset += position;
            line.fault->message += " (row " + std::to_string(result.rows.size()) + ")";
            result.fault = std::move(line.fault);
            return result;
        }
        position += line.consumed;
        result.rows.push_back(std::move(line.bytes));
    }
    if (position != payload.size()) {
        result.fault = Fault{position, FaultKind::TooManyLineCodes,
                             std::to_string(payload.size() - position) + " bytes after row " +
                                 std::to_string(rowsPerBand - 1)};
    }
    return result;
}

}  // namespace inkband::decode
