/*
 * Hands out rows by copying them from one held band, which FillBand refills whenever the next row
 * lies past the band's end, so a request may span several bands or take part of one.
 */
#include "banded_page_reader.h"

#include <algorithm>
#include <cstring>

namespace inkband::host {

BandedPageReader::BandedPageReader(const PageInfo& info, int bandRows)
    : SequentialPageReader(info), bandRows_(std::clamp(bandRows, 1, std::max(info.height, 1))) {}

std::uint64_t BandedPageReader::WorkingBytes() const {
    return std::uint64_t{RowBytes()} * static_cast<std::uint64_t>(bandRows_) + FillBytes();
}

void BandedPageReader::DecodeRows(int count, std::uint8_t* out) {
    const std::size_t rowBytes = RowBytes();
    int row = RowsRead();
    while (count > 0) {
        if (row >= bandFirst_ + bandCount_) {
            if (band_.empty()) band_.resize(rowBytes * static_cast<std::size_t>(bandRows_));
            // A band that failed to fill is never served.
            bandCount_ = 0;
            // The last band may be short: with 10 rows and bands of 4, the fills start at rows 0,
            // 4 and 8, and the last asks for 2 rows.
            const int rows = std::min(bandRows_, Info().height - row);
            FillBand(row, rows, band_.data());
            bandFirst_ = row;
            bandCount_ = rows;
        }
        const int take = std::min(count, bandFirst_ + bandCount_ - row);
        std::memcpy(out, band_.data() + static_cast<std::size_t>(row - bandFirst_) * rowBytes,
                    static_cast<std::size_t>(take) * rowBytes);
        out += static_cast<std::size_t>(take) * rowBytes;
        row += take;
        count -= take;
    }
}

}  // namespace inkband::host
