// Glyph-like text for the black plane: lines of words made of stroke glyphs
// (stems, bars, bowls, diagonals) the size of 10-point type at 600 dpi.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace inkband::bench {

struct TextBlock {
    std::int32_t firstRow;   // top of the first text line
    std::int32_t lines;      // text lines in the block
    std::int32_t linePitch;  // rows from one line's top to the next
    std::int32_t leftPixel;  // left margin
    std::int32_t widthPixels;  // text width
};

class GlyphText {
public:
    GlyphText(const TextBlock& block, std::uint64_t seed);

    // Sets levels[x] = value for every inked pixel x of `row`; leaves the rest.
    void InkRow(std::int32_t row, std::span<std::uint8_t> levels, std::uint8_t value) const;

private:
    struct Line {
        std::vector<std::int16_t> cells;  // glyph per cell, -1 for a space
    };
    TextBlock block_;
    std::vector<std::vector<std::uint64_t>> glyphs_;  // per glyph: a bit mask per glyph row
    std::vector<Line> lines_;
};

}  // namespace inkband::bench
