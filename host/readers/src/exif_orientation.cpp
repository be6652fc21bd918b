/*
 * Finds the orientation in an EXIF block by walking the first directory of the TIFF structure
 * inside it. The byte order mark decides how TiffBytes assembles numbers, and each offset taken
 * from the data passes Has before it is read. Whatever does not fit yields 1.
 */
#include "exif_orientation.h"

#include <cstring>

#include "orientation.h"

namespace inkband::host {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes {
public:
    TiffBytes(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    // Subtracting from size_ instead of adding to the offset keeps a huge offset from wrapping
    // around.
    bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }

    // Does no bounds check itself; callers make sure of the range first.
    std::uint16_t U16(std::size_t offset) const {
        const unsigned a = data_[offset], b = data_[offset + 1];
        return static_cast<std::uint16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
    }

    std::uint32_t U32(std::size_t offset) const {
        const std::uint32_t high = U16(offset), low = U16(offset + 2);
        return bigEndian_ ? (high << 16) | low : (low << 16) | high;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

}  // namespace

int ExifOrientation(const std::uint8_t* app1, std::size_t size) {
    constexpr std::size_t kExifHeader = 6;  // "Exif\0\0"
    // Six bytes of EXIF header plus the eight of a TIFF header, so the mark and the directory
    // offset can be read unchecked.
    if (size < kExifHeader + 8 || std::memcmp(app1, "Exif\0\0", kExifHeader) != 0) return 1;
    const std::uint8_t* tiff = app1 + kExifHeader;
    const std::size_t tiffSize = size - kExifHeader;
    bool bigEndian;
    if (std::memcmp(tiff, "MM\0*", 4) == 0) {
        bigEndian = true;
    } else if (std::memcmp(tiff, "II*\0", 4) == 0) {
        bigEndian = false;
    } else {
        return 1;
    }
    const TiffBytes bytes(tiff, tiffSize, bigEndian);
    const std::size_t directory = bytes.U32(4);
    if (!bytes.Has(directory, 2)) return 1;
    const std::size_t entries = bytes.U16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the two byte count; entry 1 starts 14 bytes into the
        // directory.
        const std::size_t entry = directory + 2 + 12 * i;
        if (!bytes.Has(entry, 12)) return 1;
        if (bytes.U16(entry) != kOrientationTag) continue;
        if (bytes.U16(entry + 2) != kShortType || bytes.U32(entry + 4) != 1) return 1;
        // A single short fits in the entry's own value field, in its first two bytes for either
        // byte order.
        const int orientation = bytes.U16(entry + 8);
        return IsValidOrientation(orientation) ? orientation : 1;
    }
    return 1;
}

}  // namespace inkband::host
