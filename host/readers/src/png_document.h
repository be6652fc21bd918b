// PNG images through libpng, read a row at a time.
//
// libpng rather than libspng: both are in Debian and both decode a row at a
// time, and speed does not tell them apart (a 4960 x 7016 RGB page, 3.5 MB
// of PNG, decoded row by row: libpng 1.6.39 0.47 s, libspng 0.7.3 0.47 s,
// best of 5 on a 2-core machine). libpng is the reference decoder, copes with
// every chunk and oddity files in the wild carry, gets security fixes first,
// and the tool already links it, so these readers add no dependency.
#pragma once

#include <memory>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::host {

// One page of any bit depth (1-16) and colour type: grey stays grey,
// palette and colour come as RGB, transparency is laid on white, 16-bit
// samples are rounded to 8 (converted at 16 bits first when the colours are
// managed); iCCP, sRGB, gAMA and cHRM are honoured (colour_conversion.h). Interlaced images are decoded whole on the first
// read, since their first row is complete only after the last pass. The pHYs
// resolution is reported in dpi. Throws as OpenDocument does.
std::unique_ptr<Document> OpenPngDocument(const std::string& path);

}  // namespace inkband::host
