/*
 * Sizes a buffer for the rows not yet read, from width and channel count, and fetches them in one
 * ReadRows call, leaving the page at its end.
 */
#include "scratch_files.h"


namespace inkband::host::testing {

std::vector<std::uint8_t> ReadAllRows(PageReader& page) {
    const PageInfo& info = page.Info();
    const int rows = info.height - page.RowsRead();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rows) * static_cast<std::size_t>(info.width) *
                                     static_cast<std::size_t>(ChannelCount(info.format)));
    page.ReadRows(rows, pixels.data());
    return pixels;
}

}  // namespace inkband::host::testing
