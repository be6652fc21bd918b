// The two ways a TIFF page is read: scanline by scanline for the common
// sample layouts, and through libtiff's RGBA interface, a band of strips or
// tiles at a time, for the rest (tiles, separate planes, YCbCr, CIELab,
// 2- and 4-bit grey, ...).
#pragma once

#include <memory>

#include "inkband/readers/page_reader.h"
#include "tiff_file.h"
#include "tiff_page_layout.h"

namespace inkband::host {

// A reader of the current directory of `file` as `layout` describes it, in
// stored orientation. Throws ReadError NotSupported when libtiff cannot
// convert the page to RGBA either.
std::unique_ptr<PageReader> MakeTiffPageReader(std::unique_ptr<TiffFile> file, TiffPageLayout layout);

}  // namespace inkband::host
