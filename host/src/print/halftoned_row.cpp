/*
 * Cuts halftoned rows down to their inked bytes and makes full raster rows of them again. Keep
 * appends a row to a buffer, Read points into that buffer without copying, and Rebuild copies the
 * bytes into zeroed lines that Levels can unpack. Depths and plane count are not stored with a
 * row, so writer and reader must be made from the same mode. The buffer must stay unchanged in
 * place until Rebuild has copied from it.
 */
#include "print/halftoned_row.h"

#include <algorithm>
#include <cstring>

namespace inkband::host {
namespace {

constexpr std::size_t kRangeBytes = 2 * sizeof(std::uint16_t);

std::vector<int> DepthsOf(const ModeDescription& mode) {
    std::vector<int> depths;
    for (const InputPlane& plane : mode.inputs) depths.push_back(plane.depth);
    return depths;
}

// The pixels a built plane line carries ink in.
InkedRange RangeOf(const PlaneLine& line) {
    // A line without data and one whose ends meet both become the empty range, so a blank plane is
    // kept as its range alone.
    if (line.data == nullptr || line.left == line.right) return {};
    return {line.left, line.right - line.trim};
}

// PackPixels' bytes for a row `width` pixels wide, the spare byte not counted.
std::size_t PackedBytes(int width, int depth) {
    // Rounds up to whole bytes: 10 pixels of 2 bits are 20 bits, and (20 + 7) / 8 gives 3.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
}

}  // namespace

HalftonedRowFormat::HalftonedRowFormat(const ModeDescription& mode) : depths_(DepthsOf(mode)) {}

std::size_t HalftonedRowFormat::MostBytes(int width) const {
    std::size_t bytes = 0;
    for (const int depth : depths_) bytes += kRangeBytes + PackedBytes(width, depth);
    return bytes;
}

// Must count just what Keep appends; a change to the kept form has to be made in both, and in
// Read.
std::size_t HalftonedRowFormat::BytesOf(const RasterLine& line) const {
    std::size_t bytes = 0;
    for (std::size_t plane = 0; plane < depths_.size(); ++plane) {
        const InkedBytes inked = InkedBytesOf(RangeOf(line.planeLines[plane]), depths_[plane]);
        bytes += kRangeBytes + (inked.end - inked.first);
    }
    return bytes;
}

void HalftonedRowFormat::Keep(const RasterLine& line, std::vector<std::uint8_t>& out) const {
    for (std::size_t plane = 0; plane < depths_.size(); ++plane) {
        const InkedRange range = RangeOf(line.planeLines[plane]);
        const InkedBytes inked = InkedBytesOf(range, depths_[plane]);
        const std::uint16_t ends[2] = {static_cast<std::uint16_t>(range.left), static_cast<std::uint16_t>(range.end)};
        // An offset rather than a pointer, because the resize may move the buffer.
        const std::size_t at = out.size();
        out.resize(at + kRangeBytes + (inked.end - inked.first));
        std::memcpy(out.data() + at, ends, kRangeBytes);
        // A blank plane may have a null data pointer, so nothing is copied for it.
        if (inked.end > inked.first) {
            std::memcpy(out.data() + at + kRangeBytes, line.planeLines[plane].data + inked.first,
                        inked.end - inked.first);
        }
    }
}

const std::uint8_t* HalftonedRowFormat::Read(const std::uint8_t* at, HalftonedRow& row) const {
    for (std::size_t plane = 0; plane < depths_.size(); ++plane) {
        std::uint16_t ends[2];
        // Copied out rather than read through a 16-bit pointer, since the inked bytes before it
        // can leave the range at an odd address.
        std::memcpy(ends, at, kRangeBytes);
        at += kRangeBytes;
        HalftonedRow::Plane& kept = row.planes[plane];
        kept.range = {ends[0], ends[1]};
        kept.bytes = at;
        // The byte count is not stored: it follows from the range and the plane's depth, by the
        // same InkedBytesOf that Keep used.
        const InkedBytes inked = InkedBytesOf(kept.range, depths_[plane]);
        at += inked.end - inked.first;
    }
    return at;
}

HalftonedLines::HalftonedLines(const ModeDescription& mode, int lineWidth) : depths_(DepthsOf(mode)) {
    for (const int depth : depths_) {
        packed_.emplace_back(PackedBytes(lineWidth, depth) + 1);
        levels_.emplace_back(static_cast<std::size_t>(lineWidth));
        // The pointer leads to the inner vector's own storage, which stays where it is when
        // levels_ grows and moves its elements. Rebuild and Levels must not resize these buffers.
        levelRows_[packed_.size() - 1] = levels_.back().data();
    }
}

RasterLine& HalftonedLines::Rebuild(int y, int width, const HalftonedRow& row) {
    line_ = RasterLine{};
    line_.row = y;
    for (std::size_t plane = 0; plane < depths_.size(); ++plane) {
        // Every byte without ink 0, the spare one too, as PackPixels leaves
        // them: the module is handed the very line the rasterizer built,
        // whatever it read or rewrote of the row before.
        std::vector<std::uint8_t>& bytes = packed_[plane];
        std::fill_n(bytes.begin(), PackedBytes(width, depths_[plane]) + 1, std::uint8_t{0});
        const HalftonedRow::Plane& kept = row.planes[plane];
        const InkedBytes inked = InkedBytesOf(kept.range, depths_[plane]);
        // Kept bytes start at the first inked byte, so they go back to that offset in the full
        // line. `width` must not exceed the constructor's lineWidth, which sized the buffer.
        std::copy(kept.bytes, kept.bytes + (inked.end - inked.first),
                  bytes.begin() + static_cast<std::ptrdiff_t>(inked.first));
        line_.planeLines[plane] = DescribePlaneLine(bytes.data(), kept.range, width);
    }
    return line_;
}

// Unpacks from the lines Rebuild made, so it needs the same `width` and has to run before anything
// rewrites those lines.
const std::uint8_t* const* HalftonedLines::Levels(int width) {
    for (std::size_t plane = 0; plane < depths_.size(); ++plane) {
        const PlaneLine& built = line_.planeLines[plane];
        UnpackPixels(built.data, width, depths_[plane], RangeOf(built), levels_[plane].data());
    }
    return levelRows_.data();
}

}  // namespace inkband::host
