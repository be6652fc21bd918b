/*
 * Guards row requests against the page height, then passes them to the derived decoder.
 */
#include "sequential_page_reader.h"

#include <stdexcept>
#include <string>

namespace inkband::host {

void SequentialPageReader::ReadRows(int count, std::uint8_t* out) {
    if (count < 0 || count > info_.height - rowsRead_) {
        throw std::out_of_range("asked for " + std::to_string(count) + " rows after row " +
                                std::to_string(rowsRead_) + " of " + std::to_string(info_.height));
    }
    if (count == 0) return;
    DecodeRows(count, out);
    // Advanced only after DecodeRows returns: during decoding RowsRead() is still the first row
    // wanted, and an exception leaves it unchanged.
    rowsRead_ += count;
}

std::size_t SequentialPageReader::RowBytes() const {
    return static_cast<std::size_t>(info_.width) * static_cast<std::size_t>(ChannelCount(info_.format));
}

}  // namespace inkband::host
