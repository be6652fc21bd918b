// The bookkeeping every page reader shares: its info, how many rows it has
// delivered, and refusing requests past the last row.
#pragma once

#include <cstddef>

#include "inkband/readers/page_reader.h"

namespace inkband::host {

class SequentialPageReader : public PageReader {
public:
    const PageInfo& Info() const final { return info_; }
    int RowsRead() const final { return rowsRead_; }
    void ReadRows(int count, std::uint8_t* out) final;

protected:
    explicit SequentialPageReader(const PageInfo& info) : info_(info) {}

    // Decodes the `count` rows (at least 1) that follow the RowsRead() rows
    // already delivered.
    virtual void DecodeRows(int count, std::uint8_t* out) = 0;

    // Bytes of one output row.
    std::size_t RowBytes() const;

private:
    PageInfo info_;
    int rowsRead_ = 0;
};

}  // namespace inkband::host
