// Netpbm images: P1 to P6, plain and raw, any maxval up to 65535, read a
// row at a time from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/image_rows.h"

namespace inkband::host {

// Whether the file's first bytes are those of a PNM image (P1 to P6).
bool HasPnmSignature(const std::uint8_t* head, std::size_t size);

// Opens the file and reads its header; rows are decoded as they are read.
// Throws HostError: kExitIo (the file cannot be opened), kExitUnsupported
// (not PNM), kExitTruncated (the file ends in the header or, from ReadRow,
// in the samples), kExitEmpty (a side of 0), kExitTooLarge (beyond
// IsSupportedImageSize, refused before any row is read), kExitBadImage
// (anything else damaged, in the header or, from ReadRow, in the samples).
std::unique_ptr<ImageRows> OpenPnmRows(const std::string& path);

}  // namespace inkband::host
