// JPEG photos through libjpeg.
#pragma once

#include <memory>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::host {

// One page: grey stays grey, colour and CMYK come as RGB (converted to sRGB
// by the embedded profile, if any), the EXIF orientation is applied and the
// JFIF density is reported. Rows stream a
// scanline at a time unless the orientation turns the picture (3-8), which
// decodes it whole on the first read. Throws as OpenDocument does.
std::unique_ptr<Document> OpenJpegDocument(const std::string& path);

}  // namespace inkband::host
