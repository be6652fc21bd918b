// TIFF images through libtiff: every directory is a page.
#pragma once

#include <memory>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::host {

// Grey (1, 8, 16 bits, either polarity) stays grey, CMYK stays ink amounts
// unless PageOptions::cmykAsRgb or its embedded profile says what they look
// like (then converted to sRGB, as RGB and grey are by theirs), everything
// else comes as RGB; transparency
// is laid on white; the Orientation tag and the resolution in dpi are
// honoured. Each page reader opens the file anew, so pages can be read side
// by side. Throws as OpenDocument does.
std::unique_ptr<Document> OpenTiffDocument(const std::string& path);

}  // namespace inkband::host
