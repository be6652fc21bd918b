// The weights that carry a run of source pixels onto a run of page pixels:
// Catmull-Rom, its support widened by the ratio when shrinking, in fixed
// point.
#pragma once

#include <cstdint>
#include <vector>

namespace inkband::host {

// The weights of one destination pixel sum to exactly 1 << kWeightBits, so a
// flat source stays flat through the integer arithmetic.
inline constexpr int kWeightBits = 14;

// Source pixels [sourceStart, sourceStart + sourceExtent) spread evenly over
// destination pixels [0, destExtent). Reversed: destination pixel 0 lies over
// the last source pixel.
struct AxisMapping {
    int sourceStart = 0;
    int sourceExtent = 1;
    int destExtent = 1;
    bool reversed = false;
};

// The source pixels one destination pixel is made from.
struct Taps {
    int first = 0;  // source index of the first weight
    int count = 0;  // weights from there on, in ascending source order, none zero
    // The first source pixel under the kernel's whole support, zero weights
    // included. Along an unreversed axis it never decreases from one
    // destination pixel to the next, so pixels before it are done with.
    int windowStart = 0;
};

// The taps of destination pixel `d`; its weights go to `weights`.
Taps ComputeTaps(const AxisMapping& axis, int d, std::vector<std::int16_t>& weights);

// The most source pixels the kernel's support covers for any destination
// pixel of the axis: how many source lines a window along it must hold.
int MaxWindow(const AxisMapping& axis);

// The taps of every destination pixel of an axis used on every row, padded
// with zero weights to one width so that the filter loop has a fixed count.
// A run of `width()` source pixels from first(d) stays inside the axis' run.
// Counted from the far end, entry d holds the taps of destination pixel
// destExtent - 1 - d: a row filtered with it is the row of the plain table
// mirrored, sample for sample.
class TapTable {
public:
    explicit TapTable(const AxisMapping& axis, bool fromTheFarEnd = false);
    int width() const { return width_; }
    int first(int d) const { return firsts_[static_cast<std::size_t>(d)]; }
    const std::int16_t* weights(int d) const {
        return weights_.data() + static_cast<std::size_t>(d) * static_cast<std::size_t>(width_);
    }

private:
    int width_ = 1;
    std::vector<int> firsts_;
    std::vector<std::int16_t> weights_;
};

}  // namespace inkband::host
