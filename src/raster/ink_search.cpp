#include "raster/ink_search.h"

#include <cstring>

namespace inkband {

const std::uint8_t highBitMasks[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
const std::uint8_t lowBitMasks[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

namespace {

inline std::uint64_t LoadWord(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool ValidBitsPerPixel(std::int16_t b) { return b == 1 || b == 2 || b == 4 || b == 8; }

}  // namespace

// Blank stretches are the common case, so both scans test eight bytes at a time.
std::int32_t FirstNonZeroByte(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    std::int32_t i = from;
    while (i + 8 <= to + 1 && LoadWord(data + i) == 0) i += 8;
    while (i <= to && data[i] == 0) ++i;
    return i;
}

std::int32_t LastNonZeroByte(const std::uint8_t* data, std::int32_t from, std::int32_t to) {
    std::int32_t i = to;
    while (i - 7 >= from && LoadWord(data + i - 7) == 0) i -= 8;
    while (i >= from && data[i] == 0) --i;
    return i;
}

std::int16_t FindInkBytes(const PlaneLine& line, std::int16_t pixelShift, std::int32_t& first, std::int32_t& last) {
    first = 0;
    last = 0;
    if (line.data == nullptr || line.left == line.right) return kNoInk;
    const std::int32_t from = static_cast<std::int32_t>(line.left) >> pixelShift;
    const std::int32_t to = (static_cast<std::int32_t>(line.right) - line.trim - 1) >> pixelShift;
    if (from > to) return kNoInk;
    const std::int32_t found = FirstNonZeroByte(line.data, from, to);
    if (found > to) return kNoInk;
    first = found;
    last = LastNonZeroByte(line.data, found, to);
    return kInk;
}

std::int16_t FindInkPixels(const std::uint8_t* data, std::int16_t b, std::int16_t& left, std::int16_t& count) {
    if (data == nullptr || !ValidBitsPerPixel(b) || left < 0 || count < 0) return -1;
    const std::int32_t end = static_cast<std::int32_t>(left) + count;
    if (end > 32767) return -1;
    if (count == 0) return 0;
    const std::int32_t q = 8 / b;
    auto inked = [&](std::int32_t p) {
        return (data[p / q] & (highBitMasks[b] >> ((p % q) * b))) != 0;
    };

    // Forward: pixel by pixel to a byte boundary, whole zero bytes, then the
    // pixels of the first non-zero byte.
    std::int32_t p = left;
    while (p < end && p % q != 0 && !inked(p)) ++p;
    if (p < end && p % q == 0) {
        const std::int32_t wholeBytesEnd = end / q;  // bytes below it lie wholly in the range
        std::int32_t byte = FirstNonZeroByte(data, p / q, wholeBytesEnd - 1);
        p = byte * q > p ? byte * q : p;
        while (p < end && !inked(p)) ++p;
    }
    if (p >= end) {
        count = 0;
        return 0;
    }

    // Backward from the end: the last inked pixel exists, at p or after it.
    std::int32_t e = end;
    while (e > p && e % q != 0 && !inked(e - 1)) --e;
    if (e % q == 0) {
        const std::int32_t byte = LastNonZeroByte(data, p / q, e / q - 1);
        e = (byte + 1) * q;
        if (e > end) e = end;
        while (!inked(e - 1)) --e;
    }
    left = static_cast<std::int16_t>(p);
    count = static_cast<std::int16_t>(e - p);
    return 0;
}

std::int16_t MaskEdgeBytes(const std::uint8_t* data, std::int16_t b, std::int16_t* left, std::int16_t* count,
                           std::uint8_t* edge) {
    if (left == nullptr || count == nullptr || edge == nullptr) return -1;
    edge[0] = 0;
    edge[1] = 0;
    if (FindInkPixels(data, b, *left, *count) != 0) return -1;
    if (*count == 0) {
        *left = 0;
        return 0;
    }
    const std::int32_t q = 8 / b;
    const std::int32_t f = *left;
    const std::int32_t x = f + *count;
    const std::int32_t firstByte = f / q;
    const std::int32_t endByte = x / q;
    *left = static_cast<std::int16_t>(firstByte);
    *count = static_cast<std::int16_t>(endByte - firstByte - 1);
    edge[0] = static_cast<std::uint8_t>(data[firstByte] & (0xFF >> ((f % q) * b)));
    const std::int32_t r = x % q;
    if (r != 0) edge[1] = static_cast<std::uint8_t>(data[endByte] & (0xFF << (8 - r * b)));
    if (*count < 0) {
        edge[0] = static_cast<std::uint8_t>(edge[0] & edge[1]);
        edge[1] = 0;
        *count = 0;
    }
    return 0;
}

void ZeroBytes(std::uint8_t* address, std::int32_t n) {
    if (address == nullptr || n <= 0) return;
    std::memset(address, 0, static_cast<std::size_t>(n));
}

}  // namespace inkband
