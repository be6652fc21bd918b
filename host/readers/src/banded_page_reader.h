// Pages whose decoder produces bands of rows at a time (TIFF strips through
// libtiff's RGBA interface) rather than single rows: only one band is ever
// held, never the whole page.
#pragma once

#include <cstdint>
#include <vector>

#include "sequential_page_reader.h"

namespace inkband::host {

class BandedPageReader : public SequentialPageReader {
public:
    // The band, and what FillBand needs besides.
    std::uint64_t WorkingBytes() const final;

protected:
    // `bandRows` is clamped to 1..height.
    BandedPageReader(const PageInfo& info, int bandRows);

    // Fills `band` with rows firstRow .. firstRow + rows - 1, packed as the
    // page's output rows.
    virtual void FillBand(int firstRow, int rows, std::uint8_t* band) = 0;
    // The most FillBand allocates for a band of BandRows() rows, beyond the band.
    virtual std::uint64_t FillBytes() const = 0;

    int BandRows() const { return bandRows_; }

private:
    void DecodeRows(int count, std::uint8_t* out) final;

    int bandRows_;
    std::vector<std::uint8_t> band_;  // allocated on the first read
    int bandFirst_ = 0;
    int bandCount_ = 0;
};

}  // namespace inkband::host
