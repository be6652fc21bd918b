// The orientation a camera records in a JPEG's EXIF block, so that a photo
// taken upright prints upright.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inkband::host {

// The orientation (1-8, see orientation.h) in the payload of an APP1 segment
// (starting "Exif\0\0"); 1 when the segment is not EXIF, has no orientation
// tag, or is malformed. Never reads outside the `size` bytes.
int ExifOrientation(const std::uint8_t* app1, std::size_t size);

}  // namespace inkband::host
