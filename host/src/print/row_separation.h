// Separation of whole rows into channel amounts, and the row's runs of
// paper white, found once for all planes; the halftoners turn amounts into
// their planes' coverage as they go (PlanesHalftoner).
#pragma once

#include <cstdint>
#include <vector>

#include "print/ink_model.h"
#include "print/separated_row.h"

namespace inkband::host {

class RowSeparator {
public:
    RowSeparator(const Separator& separator, int width);

    // A row for `width` pixels, to be filled by Separate.
    SeparatedRow MakeRow() const;
    // Separates the `width` pixels at `pixels` as SeparatePixel does. Safe to
    // call from several threads at once, on rows of their own.
    void Separate(const std::uint8_t* pixels, RowPixels kind, SeparatedRow& row) const;

private:
    template <RowPixels kKind, BlackInk kBlack>
    void AmountsOf(const std::uint8_t* pixels, SeparatedRow& row) const;

    const BlackInk black_;
    const int width_;
    // Whether paper white separates to coverage 0 on every plane, which lets
    // white runs go unseparated; it does with every tier table, but the
    // runs rest on it, so it is checked rather than assumed.
    bool whiteIsBlank_ = true;
};

}  // namespace inkband::host
