#include "support/plane_row_model.h"

#include <vector>

namespace inkband::testing {

namespace {

bool IsBlank(const HostLine& line) { return line.null || line.left == line.right; }

void DropTrailingZeros(Bytes& row) {
    while (!row.empty() && row.back() == 0) row.pop_back();
}

int PixelOf(const Bytes& data, int pixel, int bitsPerPixel) {
    const int perByte = 8 / bitsPerPixel;
    const int byte = data[static_cast<std::size_t>(pixel / perByte)];
    const int shift = bitsPerPixel * (perByte - 1 - pixel % perByte);
    return (byte >> shift) & ((1 << bitsPerPixel) - 1);
}

// Packs pixel values at `bitsPerPixel`, first pixel in the top bits.
Bytes PackPixels(const std::vector<int>& pixels, int bitsPerPixel) {
    const int perByte = 8 / bitsPerPixel;
    Bytes row((pixels.size() + static_cast<std::size_t>(perByte) - 1) / static_cast<std::size_t>(perByte), 0);
    for (std::size_t p = 0; p < pixels.size(); ++p) {
        const int shift = bitsPerPixel * (perByte - 1 - static_cast<int>(p) % perByte);
        row[p / static_cast<std::size_t>(perByte)] |= static_cast<std::uint8_t>(pixels[p] << shift);
    }
    return row;
}

// Level tables of the split layouts: for each output plane, its code bits
// and the code of every input level below its level count; higher levels
// give code 0.
struct LevelCodes {
    int codeBits;
    std::vector<int> codes;
};

const std::array<LevelCodes, 10> kLayout7Levels = {{
    {4, {0, 0, 1, 3, 3, 6, 6, 4, 9, 9}},
    {4, {0, 1, 1, 1, 3, 3, 6, 9, 8, 11}},
    {2, {0, 1, 2, 2, 2, 3, 3, 3}},
    {2, {0, 1, 2, 2, 2}},
    {4, {0, 1, 1, 1, 3, 3, 6, 9, 8, 11}},
    {4, {0, 1, 1, 1, 3, 3, 6, 9, 8, 11}},
    {4, {0, 0, 1, 3, 3, 6, 6, 4, 9, 9}},
    {2, {0, 0, 0, 1, 2, 1, 2, 3}},
    {2, {0, 0, 0, 1, 2}},
    {4, {0, 0, 1, 3, 3, 6, 6, 4, 9, 9}},
}};

const std::array<LevelCodes, 10> kLayout10Levels = {{
    {4, {0, 1, 1, 1, 2}},
    {4, {0, 1, 1, 1, 2}},
    {2, {0, 1, 2, 2, 2}},
    {2, {0, 1, 2, 2, 2}},
    {4, {0, 1, 1, 1, 2, 2, 5, 8, 7, 9}},
    {4, {0, 0, 1, 2, 2}},
    {4, {0, 0, 1, 2, 2}},
    {2, {0, 0, 0, 1, 2}},
    {2, {0, 0, 0, 1, 2}},
    {4, {0, 0, 1, 2, 2, 5, 5, 3, 8, 8}},
}};

}  // namespace

Bytes ExpectedOrdinaryRow(const HostLine& line, int bitsPerPixel) {
    if (IsBlank(line)) return {};
    const int pixelsPerByte = 8 / bitsPerPixel;
    const int firstByte = line.left / pixelsPerByte;
    const int rangeEnd = line.right - line.trim;  // one past the range's last pixel
    if (rangeEnd <= 0) return {};
    const int lastByte = (rangeEnd - 1) / pixelsPerByte;
    if (firstByte > lastByte) return {};
    Bytes row(static_cast<std::size_t>(lastByte) + 1, 0);
    for (int b = firstByte; b <= lastByte; ++b) row[static_cast<std::size_t>(b)] = line.data[static_cast<std::size_t>(b)];
    DropTrailingZeros(row);
    return row;
}

Bytes ExpectedThreeLevelRow(const HostLine& line) {
    if (IsBlank(line)) return {};
    const int rangeEnd = line.right - line.trim;
    if (rangeEnd <= 0) return {};
    // Whole bytes through the one holding the range's last pixel take part;
    // bytes before the one holding `left` count as zero.
    const int bytesTaken = (rangeEnd - 1) / 4 + 1;
    const int firstByte = line.left / 4;
    const int pixelCount = bytesTaken * 4;
    const int groups = (pixelCount + 4) / 5;
    Bytes row;
    for (int g = 0; g < groups; ++g) {
        int value = 0;
        bool hasThree = false;
        for (int k = 0; k < 5; ++k) {
            const int pixel = 5 * g + k;
            const int byte = pixel / 4;
            const int level = (pixel < pixelCount && byte >= firstByte) ? PixelOf(line.data, pixel, 2) : 0;
            if (level == 3) hasThree = true;
            value = value * 3 + level;
        }
        row.push_back(static_cast<std::uint8_t>(hasThree ? 0 : value));
    }
    DropTrailingZeros(row);
    return row;
}

std::array<Bytes, 2> ExpectedSplitRows(int layoutCode, int inputPlane, const HostLine& line) {
    if (IsBlank(line)) return {};
    const int rangeEnd = line.right - line.trim;
    if (rangeEnd <= 0) return {};
    // Every pixel of the input bytes through the one holding the range's last pixel.
    const int pixelCount = ((rangeEnd - 1) / 2 + 1) * 2;
    std::vector<int> levels(static_cast<std::size_t>(pixelCount));
    for (int p = 0; p < pixelCount; ++p) levels[static_cast<std::size_t>(p)] = PixelOf(line.data, p, 4);

    // The range's inked span: in the input bytes holding its first and its
    // last pixel, the pixels outside it are cleared (when the range can be
    // searched at all).
    const int rangeCount = rangeEnd - line.left;
    if (line.left >= 0 && rangeCount >= 0 && rangeEnd <= 32767) {
        int firstInk = -1;
        int lastInk = -1;
        for (int p = line.left; p < rangeEnd; ++p) {
            if (levels[static_cast<std::size_t>(p)] == 0) continue;
            if (firstInk < 0) firstInk = p;
            lastInk = p;
        }
        if (firstInk >= 0) {
            for (int p = 0; p < pixelCount; ++p) {
                const bool beforeInFirstByte = p / 2 == firstInk / 2 && p < firstInk;
                const bool afterInLastByte = p / 2 == lastInk / 2 && p > lastInk;
                if (beforeInFirstByte || afterInLastByte) levels[static_cast<std::size_t>(p)] = 0;
            }
        }
    }
    // Whole bytes before the one holding `left` are cleared.
    for (int p = 0; p < pixelCount && p / 2 < line.left / 2; ++p) levels[static_cast<std::size_t>(p)] = 0;

    const std::array<LevelCodes, 10>& tables = layoutCode == 7 ? kLayout7Levels : kLayout10Levels;
    std::array<Bytes, 2> rows;
    for (int which = 0; which < 2; ++which) {
        const LevelCodes& table = tables[static_cast<std::size_t>(inputPlane + 5 * which)];
        std::vector<int> codes(levels.size());
        for (std::size_t p = 0; p < levels.size(); ++p) {
            const auto level = static_cast<std::size_t>(levels[p]);
            codes[p] = level < table.codes.size() ? table.codes[level] : 0;
        }
        rows[static_cast<std::size_t>(which)] = PackPixels(codes, table.codeBits);
        DropTrailingZeros(rows[static_cast<std::size_t>(which)]);
    }
    return rows;
}

}  // namespace inkband::testing
