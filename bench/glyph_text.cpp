/*
 * Draws a small random font and a random text once, in the constructor, and then paints the text
 * row by row on request. A glyph is a list of row masks in which bit x is pixel x from the left of
 * the cell; a text line is a list of glyph indices. InkRow maps a page row to a text line and a
 * glyph row and sets levels in the caller's buffer. The same block and seed give the same text
 * again.
 */
#include "glyph_text.h"

#include <random>

namespace inkband::bench {
namespace {

// A glyph row is one 64-bit mask, so a cell cannot be wider than 64 pixels.
constexpr int kCellWidth = 40;   // pixels per glyph cell, spacing included
constexpr int kCellHeight = 48;  // ascender to baseline
constexpr int kXHeightTop = 16;
constexpr int kStroke = 6;
constexpr int kGlyphCount = 48;

using GlyphRows = std::vector<std::uint64_t>;

// Both ends are included, hence the - 1 at the callers: 4 to 4 + 6 - 1 inks six columns.
void Fill(GlyphRows& rows, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) rows[static_cast<std::size_t>(y)] |= std::uint64_t{1} << x;
    }
}

void Bowl(GlyphRows& rows) {
    const int cx = 19, cy = 32, outer = 15, inner = outer - kStroke;
    for (int y = kXHeightTop; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            // Compares squared distances, 81 < d <= 225, for a ring six pixels thick. It covers
            // rows 17 to 47, so it stays within the x-height.
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= outer * outer && d > inner * inner) rows[static_cast<std::size_t>(y)] |= std::uint64_t{1} << x;
        }
    }
}

void Diagonal(GlyphRows& rows) {
    for (int y = kXHeightTop; y < kCellHeight; ++y) {
        // Runs from column 33 in row 16 down to column 4 in row 47; with the stroke's width it
        // reaches column 38, inside the cell.
        const int x = 4 + (kCellHeight - 1 - y) * 29 / (kCellHeight - 1 - kXHeightTop);
        Fill(rows, x, x + kStroke - 1, y, y);
    }
}

GlyphRows MakeGlyph(std::mt19937_64& random) {
    GlyphRows rows(kCellHeight, 0);
    while (true) {
        const unsigned parts = static_cast<unsigned>(random() & 0x1FF);
        const bool ascender = (random() & 3) == 0;
        const int stemTop = ascender ? 0 : kXHeightTop;
        if (parts & 0x001) Fill(rows, 4, 4 + kStroke - 1, stemTop, kCellHeight - 1);
        if (parts & 0x002) Fill(rows, 28, 28 + kStroke - 1, kXHeightTop, kCellHeight - 1);
        if ((parts & 0x00C) == 0x004) Fill(rows, 16, 16 + kStroke - 1, stemTop, kCellHeight - 1);
        if ((parts & 0x030) == 0x010) Fill(rows, 4, 33, kXHeightTop, kXHeightTop + kStroke - 1);
        if ((parts & 0x0C0) == 0x040) Fill(rows, 4, 33, 29, 29 + kStroke - 1);
        if (parts & 0x100) Fill(rows, 4, 33, kCellHeight - kStroke, kCellHeight - 1);
        // Needs bits 0 to 2 clear, so a bowl is not drawn over a stem. The diagonal's test shuts
        // out the upper two bars in the same way.
        if ((parts & 0x00F) == 0x008) Bowl(rows);
        if ((parts & 0x0F0) == 0x080) Diagonal(rows);
        // With no part chosen the rows are still zero, and the glyph would pass for a space, so
        // the loop draws again on the same rows.
        for (const std::uint64_t row : rows) {
            if (row != 0) return rows;
        }
    }
}

}  // namespace

GlyphText::GlyphText(const TextBlock& block, std::uint64_t seed) : block_(block) {
    std::mt19937_64 random(seed);
    for (int g = 0; g < kGlyphCount; ++g) glyphs_.push_back(MakeGlyph(random));
    const int cellsPerLine = block.widthPixels / kCellWidth;
    // Used as a divisor below, so a block must be at least two cells wide.
    const auto halfLine = static_cast<std::uint64_t>(cellsPerLine / 2);
    for (int l = 0; l < block.lines; ++l) {
        Line line;
        // Ragged right, and now and then the short last line of a paragraph.
        const bool paragraphEnd = random() % 6 == 0;
        const int used = paragraphEnd ? cellsPerLine / 4 + static_cast<int>(random() % halfLine)
                                      : cellsPerLine - static_cast<int>(random() % 8);
        while (static_cast<int>(line.cells.size()) < used) {
            const int word = 2 + static_cast<int>(random() % 8);
            for (int c = 0; c < word && static_cast<int>(line.cells.size()) < used; ++c) {
                line.cells.push_back(static_cast<std::int16_t>(random() % kGlyphCount));
            }
            line.cells.push_back(-1);
        }
        lines_.push_back(std::move(line));
    }
}

void GlyphText::InkRow(std::int32_t row, std::span<std::uint8_t> levels, std::uint8_t value) const {
    const std::int32_t offset = row - block_.firstRow;
    if (offset < 0) return;
    const std::int32_t lineIndex = offset / block_.linePitch;
    const std::int32_t glyphRow = offset % block_.linePitch;
    // With a pitch of 132, glyph rows 48 to 131 are the gap between two lines.
    if (lineIndex >= block_.lines || glyphRow >= kCellHeight) return;
    const Line& line = lines_[static_cast<std::size_t>(lineIndex)];
    for (std::size_t c = 0; c < line.cells.size(); ++c) {
        if (line.cells[c] < 0) continue;
        const std::uint64_t bits = glyphs_[static_cast<std::size_t>(line.cells[c])][static_cast<std::size_t>(glyphRow)];
        const std::size_t x0 = static_cast<std::size_t>(block_.leftPixel) + c * kCellWidth;
        for (int x = 0; x < kCellWidth; ++x) {
            if ((bits >> x) & 1) {
                if (x0 + static_cast<std::size_t>(x) < levels.size()) levels[x0 + static_cast<std::size_t>(x)] = value;
            }
        }
    }
}

}  // namespace inkband::bench
