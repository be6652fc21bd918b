// Netpbm images (PNM): P1 to P6, plain and raw, any maxval up to 65535, read a
// row at a time from the file. Tools that make test pages and scans write
// them; they carry no resolution, no colour profile and no transparency.
#pragma once

#include <memory>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::host {

// One page: bitmaps (P1, P4; 1 is black) and grey maps (P2, P5) come as grey,
// pixmaps (P3, P6) as RGB, every sample scaled to 8 bits from its maxval,
// rounded. No resolution is reported. Throws as OpenDocument does: Truncated
// when the file ends in the header or, from ReadRows, in the samples; Empty
// and TooLarge for the declared size (size_limits.h) or a header number past
// ten million; Corrupt for anything else damaged, in the header or, from
// ReadRows, in the samples.
std::unique_ptr<Document> OpenPnmDocument(const std::string& path);

}  // namespace inkband::host
