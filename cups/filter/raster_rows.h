// The rows of one raster page, from the top. Once the raster ends inside the
// page, or the job is cancelled, every row left is white: the page can still
// be ended whole.
#pragma once

#include <cups/raster.h>

#include <cstdint>
#include <span>
#include <vector>

#include "filter/page_format.h"

namespace inkband::cupsfilter {

class RasterRows {
public:
    enum class Stop {
        None,         // every row so far came from the raster
        Cancelled,    // SIGTERM came
        RasterEnded,  // the raster ended, or broke, inside the page
    };

    RasterRows(cups_raster_t* raster, const PageFormat& format);

    // The next row: width * channels bytes, valid until the next call.
    std::span<const std::uint8_t> Next();

    // Reads and drops the page's rows not yet read, so that the raster is at
    // the next page's header; stops on a cancel or at the raster's end.
    void SkipRest();

    Stop stop() const { return stop_; }
    int rowsRead() const { return rowsRead_; }

private:
    bool ReadRow();

    cups_raster_t* raster_;
    PageFormat format_;
    std::vector<std::uint8_t> line_;  // bytesPerLine: what one read takes
    int rowsRead_ = 0;
    Stop stop_ = Stop::None;
};

}  // namespace inkband::cupsfilter
