/*
 * Hands a page header to the host library's check and turns the verdict into a PageFormat, or into
 * an InputError with the refusal's text.
 */
#include "filter/page_format.h"

#include "filter/input_error.h"
#include "inkband/raster_page_check.h"

namespace inkband::cupsfilter {
PageFormat CheckPageFormat(const cups_page_header2_t& header, int page) {
    const host::RasterPageVerdict verdict = host::CheckRasterPage(host::RasterHeaderOf(header), page, host::kCupsFilterSpaces);
    if (!verdict.refusal.empty()) throw InputError(verdict.refusal);
    PageFormat format;
    format.width = verdict.format.width;
    format.height = verdict.format.height;
    format.channels = host::ChannelsOf(verdict.format.colour);
    // Copied straight from the header, but only once the check has passed.
    format.bytesPerLine = header.cupsBytesPerLine;
    format.dpiX = verdict.format.xDpi;
    format.dpiY = verdict.format.yDpi;
    return format;
}

}  // namespace inkband::cupsfilter
