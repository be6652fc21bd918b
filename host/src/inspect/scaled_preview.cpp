/*
 * Shrinks a picture by whole-number block averaging, one scaled row at a time. A target length for
 * the longer side gives the factor, and the returned Preview draws nothing until its renderRow is
 * called; each call then pulls the full rows of one block row, adds them up per channel and
 * divides. Calls share one row buffer and one sum buffer, also between copies of the Preview, so
 * they must not overlap.
 */
#include "inkband/preview.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace inkband::host {

int PreviewScaleFactor(int width, int height, int longestSide) {
    const int longer = std::max(width, height);
    if (longer <= 0 || longestSide <= 0) return 1;
    // Adding longestSide - 1 rounds the division up: 2500 pixels for a limit of 1000 give 3499 /
    // 1000 = 3, while rounding down to 2 would leave 1250.
    return std::max(1, (longer + longestSide - 1) / longestSide);
}

Preview ScaledPreview(const Preview& full, int factor) {
    factor = std::max(factor, 1);
    Preview scaled;
    scaled.width = (full.width + factor - 1) / factor;
    scaled.height = (full.height + factor - 1) / factor;
    scaled.channels = full.channels;
    const auto fullRowBytes = static_cast<std::size_t>(full.width) * static_cast<std::size_t>(full.channels);
    // One full row and the block sums of one scaled row, reused from row to row.
    auto fullRow = std::make_shared<std::vector<std::uint8_t>>(fullRowBytes);
    auto sums = std::make_shared<std::vector<unsigned>>(static_cast<std::size_t>(scaled.width) *
                                                         static_cast<std::size_t>(full.channels));
    // `full` is held by reference, so it must outlive every use of this function; the buffers are
    // owned through the shared pointers.
    scaled.renderRow = [&full, factor, fullRow, sums, width = scaled.width](int y, std::uint8_t* row) {
        const int channels = full.channels;
        const int top = y * factor;
        const int bottom = std::min(full.height, top + factor);
        std::fill(sums->begin(), sums->end(), 0u);
        for (int fy = top; fy < bottom; ++fy) {
            full.renderRow(fy, fullRow->data());
            for (int fx = 0; fx < full.width; ++fx) {
                const auto out = static_cast<std::size_t>(fx / factor) * static_cast<std::size_t>(channels);
                const auto in = static_cast<std::size_t>(fx) * static_cast<std::size_t>(channels);
                for (int c = 0; c < channels; ++c) {
                    (*sums)[out + static_cast<std::size_t>(c)] += (*fullRow)[in + static_cast<std::size_t>(c)];
                }
            }
        }
        const auto rows = static_cast<unsigned>(bottom - top);
        for (int x = 0; x < width; ++x) {
            // The last block may be narrower: with a width of 10 and a factor of 4, x = 2 gives
            // min(10, 12) - 8 = 2 columns. Rounding the scaled width up keeps this at 1 or more.
            const auto columns = static_cast<unsigned>(std::min(full.width, (x + 1) * factor) - x * factor);
            const unsigned count = rows * columns;
            for (int c = 0; c < channels; ++c) {
                const auto index = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) +
                                   static_cast<std::size_t>(c);
                row[index] = static_cast<std::uint8_t>(((*sums)[index] + count / 2) / count);
            }
        }
    };
    return scaled;
}

}  // namespace inkband::host
