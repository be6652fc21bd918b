/*
 * Hands out a page's rows through one buffer that each successful read overwrites. ReadRow does
 * the reading for both Next and SkipRest, and once it has set stop_ it makes no further read, so
 * Next goes on with white rows and SkipRest returns.
 */
#include "filter/raster_rows.h"

#include <algorithm>

#include "filter/cancel_signal.h"

namespace inkband::cupsfilter {

RasterRows::RasterRows(cups_raster_t* raster, const PageFormat& format)
    : raster_(raster), format_(format), line_(format.bytesPerLine) {}

bool RasterRows::ReadRow() {
    if (stop_ != Stop::None || rowsRead_ >= format_.height) return false;
    if (CancelRequested()) {
        stop_ = Stop::Cancelled;
        return false;
    }
    const auto length = static_cast<unsigned>(line_.size());
    // The count must match in full; a partly read row is not counted in rowsRead_, and Next paints
    // over it.
    if (cupsRasterReadPixels(raster_, line_.data(), length) != length) {
        // A read cut short by the cancel is the cancel, not a broken raster.
        stop_ = CancelRequested() ? Stop::Cancelled : Stop::RasterEnded;
        return false;
    }
    ++rowsRead_;
    return true;
}

std::span<const std::uint8_t> RasterRows::Next() {
    const auto rowBytes = static_cast<std::size_t>(format_.width) * static_cast<std::size_t>(format_.channels);
    // 255 is white in grey and in RGB alike; padding past the pixels is left alone because the
    // span excludes it.
    if (!ReadRow()) std::fill(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(rowBytes), std::uint8_t{255});
    return {line_.data(), rowBytes};
}

void RasterRows::SkipRest() {
    while (ReadRow()) {
    }
}

}  // namespace inkband::cupsfilter
